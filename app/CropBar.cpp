// SPDX-License-Identifier: MIT
#include "CropBar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {
// Builds the bar of crop controls and passes what the user does in it to four callbacks, each of
// which may be left unset. The lists, number fields and buttons report through Qt signals wired in
// the constructor. The owner writes its own state back with setAspect and showSelection; both hold
// quiet_ while they set the controls, so those changes are not reported as the user's. fitTo picks
// one row or two for a given width.
QSpinBox* numberField(QWidget* parent, const char* name, int low, int high)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(low, high);
    // A typed number counts when it is finished (Enter, or leaving the
    // field), not at every digit.
    field->setKeyboardTracking(false);
    return field;
}
} // namespace

CropBar::CropBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("cropBar"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    // The shape's controls and the size's, side by side or one above the
    // other when the window is too narrow for one row.
    rows_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    rows_->setContentsMargins(4, 2, 4, 2);
    rows_->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    rows_->addLayout(row);
    auto label = [&](const QString& text) { row->addWidget(new QLabel(text, this)); };

    aspectList = new QComboBox(this);
    aspectList->setObjectName(QStringLiteral("cropAspect"));
    for (const AspectPresetEntry& e : AspectPresets())
        aspectList->addItem(tr(e.caption), int(e.preset));
    aspectList->setToolTip(tr("The shape the selection keeps"));
    row->addWidget(aspectList);
    customWidth = numberField(this, "cropCustomWidth", 1, kMaxAspectSide);
    customHeight = numberField(this, "cropCustomHeight", 1, kMaxAspectSide);
    row->addWidget(customWidth);
    label(QStringLiteral(":"));
    row->addWidget(customHeight);
    orientation = new QComboBox(this);
    orientation->setObjectName(QStringLiteral("cropOrientation"));
    orientation->addItem(tr("Landscape"));
    orientation->addItem(tr("Portrait"));
    row->addWidget(orientation);
    row->addStretch();
    row = new QHBoxLayout;
    row->setSpacing(4);
    rows_->addLayout(row);

    // A starting bound only: showSelection narrows the four maxima to the picture's size.
    const int most = 1 << 20;
    xField = numberField(this, "cropX", 0, most);
    yField = numberField(this, "cropY", 0, most);
    widthField = numberField(this, "cropWidth", 1, most);
    heightField = numberField(this, "cropHeight", 1, most);
    const struct {
        const char* caption;
        QSpinBox* field;
        CropField which;
    } fields[] = {{QT_TR_NOOP("X"), xField, CropField::X},
                  {QT_TR_NOOP("Y"), yField, CropField::Y},
                  {QT_TR_NOOP("W"), widthField, CropField::Width},
                  {QT_TR_NOOP("H"), heightField, CropField::Height}};
    for (const auto& f : fields) {
        label(tr(f.caption));
        row->addWidget(f.field);
        // The field's kind is copied into the handler, since the fields table is gone when the
        // constructor returns.
        connect(f.field, &QSpinBox::valueChanged, this, [this, which = f.which](int v) {
            if (!quiet_ && onFieldTyped)
                onFieldTyped(which, v);
        });
    }
    xField->setToolTip(tr("The selection's place and size in picture pixels"));
    row->addSpacing(6);
    row->addStretch();

    cropButton = new QPushButton(tr("Crop"), this);
    cropButton->setObjectName(QStringLiteral("cropButton"));
    cropButton->setToolTip(tr("Crop to the selection (Enter, or a double click inside it)"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cropCancel"));
    cancelButton->setToolTip(tr("Drop the selection (Escape)"));
    for (QPushButton* b : {cropButton, cancelButton}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    connect(cropButton, &QPushButton::clicked, this, [this] {
        if (onCrop)
            onCrop();
    });
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (onCancel)
            onCancel();
    });
    // The enabling runs even under quiet_, so a choice set by code also switches the right
    // controls; only the callback is held back.
    auto changed = [this] {
        enableForChoice();
        if (!quiet_ && onAspectChanged)
            onAspectChanged();
    };
    connect(aspectList, &QComboBox::currentIndexChanged, this, changed);
    connect(orientation, &QComboBox::currentIndexChanged, this, changed);
    connect(customWidth, &QSpinBox::valueChanged, this, changed);
    connect(customHeight, &QSpinBox::valueChanged, this, changed);
    // The lists were filled before the signals were connected, so the first enabled state has to
    // be set here.
    enableForChoice();
    adjustSize();
    hide();
}

void CropBar::fitTo(int width)
{
    // Measured as one row each time, or a bar once split in two would stay split after the window
    // grew.
    rows_->setDirection(QBoxLayout::LeftToRight);
    if (rows_->sizeHint().width() > width)
        rows_->setDirection(QBoxLayout::TopToBottom);
    adjustSize();
    // The bar shrinks to the width given but not below its minimum: natural width 500, width 400
    // and minimum 450 give min(500, max(400, 450)) = 450.
    resize(std::min(this->width(), std::max(width, minimumSizeHint().width())), height());
}

// Only switches controls on and off. Disabled ones keep their values, and aspect() still returns
// them, so custom sides survive a visit to another preset.
void CropBar::enableForChoice()
{
    const auto preset = AspectPreset(aspectList->currentData().toInt());
    customWidth->setEnabled(preset == AspectPreset::Custom);
    customHeight->setEnabled(preset == AspectPreset::Custom);
    orientation->setEnabled(preset != AspectPreset::Free && preset != AspectPreset::Picture &&
                            preset != AspectPreset::Square);
}

void CropBar::setAspect(const CropAspect& a)
{
    quiet_ = true;
    // findData gives -1 for a preset the list lacks; the first entry is chosen then, as index -1
    // would leave the list with no current data.
    aspectList->setCurrentIndex(std::max(0, aspectList->findData(int(a.preset))));
    customWidth->setValue(a.customWidth);
    customHeight->setValue(a.customHeight);
    orientation->setCurrentIndex(a.portrait ? 1 : 0);
    quiet_ = false;
    enableForChoice();
}

CropAspect CropBar::aspect() const
{
    return CropAspect{.preset = AspectPreset(aspectList->currentData().toInt()),
                      .customWidth = customWidth->value(),
                      .customHeight = customHeight->value(),
                      .portrait = orientation->currentIndex() == 1};
}

// Takes the selection in picture pixels. quiet_ is raised before the maxima are touched, because
// lowering a maximum below the present value changes that value and emits valueChanged.
void CropBar::showSelection(const TRect& r, int pictureWidth, int pictureHeight)
{
    quiet_ = true;
    // The limits go before the values, as setValue clamps to the range in force: after a picture
    // 100 wide, X = 500 would end at 99. A picture 800 wide allows X up to 799 and W up to 800.
    xField->setMaximum(std::max(0, pictureWidth - 1));
    yField->setMaximum(std::max(0, pictureHeight - 1));
    widthField->setMaximum(std::max(1, pictureWidth));
    heightField->setMaximum(std::max(1, pictureHeight));
    xField->setValue(r.Left);
    yField->setValue(r.Top);
    widthField->setValue(r.Width());
    heightField->setValue(r.Height());
    quiet_ = false;
}
