// SPDX-License-Identifier: MIT
#include "platform/ui/ResizeDialog.h"

#include <stdexcept>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {
// The choices of the combo box, in the order of ResizeBy.
const char* const kByCaptions[] = {QT_TRANSLATE_NOOP("ResizeDialog", "Longest side"), QT_TRANSLATE_NOOP("ResizeDialog", "Width"),
                                   QT_TRANSLATE_NOOP("ResizeDialog", "Height"), QT_TRANSLATE_NOOP("ResizeDialog", "Percent")};
} // namespace

// The fields take their start values before any signal is connected, so filling them runs no slot
// while target_ and ok_ are still unset. showTarget() reads by_, value_ and enlarge_ and writes
// target_ and ok_, so all five must exist before it is first called.
ResizeDialog::ResizeDialog(QSize picture, const ResizeForm& start, QWidget* parent)
    : QDialog(parent), picture_(picture)
{
    setWindowTitle(tr("Resize"));
    by_ = new QComboBox(this);
    by_->setObjectName(QStringLiteral("resizeBy"));
    for (const char* caption : kByCaptions)
        by_->addItem(tr(caption));
    // The index is the ResizeBy value itself, which holds only while the captions keep the enum's
    // order; form() casts it back the same way.
    by_->setCurrentIndex(int(start.by));
    value_ = new QSpinBox(this);
    value_->setObjectName(QStringLiteral("resizeValue"));
    // The range is set before the value: a new spin box ends at 99 and would cut a start value of
    // 1600 down to 99.
    value_->setRange(1, kMaxResizeSide);
    value_->setValue(start.value);
    target_ = new QLabel(this);
    target_->setObjectName(QStringLiteral("resizeTarget"));

    auto* presets = new QHBoxLayout;
    for (const int side : kResizePresets) {
        auto* preset = new QPushButton(QString::number(side), this);
        preset->setObjectName(QStringLiteral("resizePreset%1").arg(side));
        // Inside a dialog a push button is auto-default, so Enter on a focused preset would press
        // it instead of OK.
        preset->setAutoDefault(false);
        preset->setToolTip(tr("Longest side %1 pixels").arg(side));
        connect(preset, &QPushButton::clicked, this, [this, side] {
            by_->setCurrentIndex(int(ResizeBy::LongSide));
            value_->setValue(side);
        });
        presets->addWidget(preset);
    }
    // Made after the presets, so that Tab reaches it after them.
    enlarge_ = new QCheckBox(tr("Enlarge a smaller picture"), this);
    enlarge_->setObjectName(QStringLiteral("resizeEnlarge"));
    enlarge_->setChecked(start.enlarge);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(tr("Resize by"), by_);
    fields->addRow(tr("Size"), value_);
    fields->addRow(tr("For the web"), presets);
    fields->addRow(QString(), enlarge_);
    fields->addRow(tr("New size"), target_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(by_, &QComboBox::currentIndexChanged, this, [this] {
        value_->setSuffix(by_->currentIndex() == int(ResizeBy::Percent) ? QStringLiteral(" %") : QString());
        showTarget();
    });
    connect(value_, &QSpinBox::valueChanged, this, &ResizeDialog::showTarget);
    connect(enlarge_, &QCheckBox::toggled, this, &ResizeDialog::showTarget);
    // The connections above came after the fields were filled, so the first suffix and the first
    // target have to be set by hand.
    value_->setSuffix(start.by == ResizeBy::Percent ? QStringLiteral(" %") : QString());
    showTarget();
    value_->setFocus();
    value_->selectAll();
}

ResizeForm ResizeDialog::form() const
{
    return {.by = ResizeBy(by_->currentIndex()), .value = value_->value(), .enlarge = enlarge_->isChecked()};
}

// ResizeTarget is the judge of the choice: its std::invalid_argument carries the text shown in
// place of the size, and OK stays disabled until a later change gives a size again. A target equal
// to the picture's size is marked as unchanged but can still be accepted.
void ResizeDialog::showTarget()
{
    try {
        const QSize target = ResizeTarget(picture_, form());
        target_->setText(target == picture_ ? tr("%1 x %2 (unchanged)").arg(target.width()).arg(target.height())
                                            : QStringLiteral("%1 x %2").arg(target.width()).arg(target.height()));
        ok_->setEnabled(true);
    } catch (const std::invalid_argument& e) {
        target_->setText(QString::fromUtf8(e.what()));
        ok_->setEnabled(false);
    }
}
