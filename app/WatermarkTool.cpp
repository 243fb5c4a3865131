// SPDX-License-Identifier: MIT
#include "WatermarkTool.h"

#include <cmath>

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

#include "MainWindow.h"
#include "imaging/PixelRoutines.h"
#include "platform/PictureFormats.h"
#include "platform/ui/Dialogs.h"

namespace {

// Keeps a watermark's size, place and visibility as settings, and derives the on-screen control
// from them. The setters change a field and then call layout, which ticks the menu items, sets the
// opacity and, once a picture size is known, sizes and places the control. followView supplies
// that size and the scale whenever the view changes. Setting the watermark computes size and place
// again in picture pixels, blends, and then hides the preview; later changes to the watermark show
// it again.
const int kSizeSteps[] = {0, 10, 15, 20, 25, 33, 50};

// The nine anchors, column + 3 * row.
const char* const kAnchorNames[] = {
    QT_TRANSLATE_NOOP("WatermarkTool", "Top left"),    QT_TRANSLATE_NOOP("WatermarkTool", "Top"),
    QT_TRANSLATE_NOOP("WatermarkTool", "Top right"),   QT_TRANSLATE_NOOP("WatermarkTool", "Left"),
    QT_TRANSLATE_NOOP("WatermarkTool", "Centre"),      QT_TRANSLATE_NOOP("WatermarkTool", "Right"),
    QT_TRANSLATE_NOOP("WatermarkTool", "Bottom left"), QT_TRANSLATE_NOOP("WatermarkTool", "Bottom"),
    QT_TRANSLATE_NOOP("WatermarkTool", "Bottom right")};

// Never below 1, so a tiny mark keeps a visible control: 3 pixels at scale 0.1 round to 0 and
// become 1.
int shown(int v, double scale) { return std::max(1, int(std::lround(v * scale))); }

} // namespace

void WatermarkTool::createFromTitle()
{
    // The label shows the title at the view's scale; the watermark is made
    // in picture pixels.
    const auto bitmap = MakeTextWatermark(w_.titleLabel->Caption(), w_.titleTool().settings(), w_.titleLabel->PictureSize());
    w_.watermarkImage->Picture().SetBitmap(*bitmap);
    w_.watermarkToolChoice->setChecked(true);
    showPreview();
}

void WatermarkTool::chooseFile()
{
    QString name;
    // A cancelled dialog leaves the present watermark and its file name as they were.
    if (!Dialogs().OpenPicture(&w_, GraphicFilter(), QString(), name))
        return;
    w_.watermarkImage->SetFilename(name);
    reload();
}

void WatermarkTool::reload()
{
    const QString name = w_.watermarkImage->Filename();
    // A watermark that has no file name has nothing to read again.
    if (name.isEmpty())
        return;
    TPicture& picture = w_.watermarkImage->Picture();
    picture.LoadFromFile(name);
    // Other kinds of graphic are turned into a bitmap, the only kind layout can give a see-through
    // colour.
    if (!picture.HasBitmap())
        picture.TakeGraphic(GraphicToBitmap(picture.Graphic()));
    previewShown_ = true;
    layout();
    w_.watermarkImage->Invalidate();
}

// Uses the picture size last given to followView; setIntoPicture asks the picture itself instead.
QSize WatermarkTool::markSize() const
{
    const TPicture& mark = w_.watermarkImage->Picture();
    return WatermarkSize(mark.Width(), mark.Height(), pictureSize_.width(), sizePercent_);
}

void WatermarkTool::layout()
{
    // Before buildMenu has run both item lists are empty, and these loops do nothing.
    for (auto& [item, percent] : sizeItems_)
        item->setChecked(percent == sizePercent_);
    const QString place = placeText();
    // Places are compared as text, margin included. Cell 5 is column 5 % 3 = 2 and row 5 / 3 = 1,
    // the right anchor; cell -1 is ticked when there is no anchor.
    for (auto& [item, cell] : placeItems_)
        item->setChecked(cell < 0 ? place.isEmpty()
                                  : place == PositionText(AnchoredPosition(cell % 3, cell / 3, margin_)));
    TMovingImage& control = *w_.watermarkImage;
    // The see-through colour of a watermark without alpha is its top-left
    // pixel's when blended: the control shows the same.
    if (auto* b = dynamic_cast<TBitmap*>(control.Picture().Graphic());
        b && !b->Empty() && b->PixelFormat() != TPixelFormat::pf32bit) {
        const TColor key = b->PixelColor(0, 0) | 0x02000000;
        if (b->TransparentColor() != key)
            b->SetTransparentColor(key);
    }
    // Shown as blended: a percent outside 1..100 blends fully. Once set, the
    // mark in the picture shows alone (the control only outlined under the
    // pointer) until the watermark is changed or moved.
    control.SetOpacity(!previewShown_ ? 0.0 : blend_ >= 1 && blend_ <= 100 ? blend_ / 100.0 : 1.0);
    const QSize size = markSize();
    // Ticks and opacity are already up to date here; without a picture or a mark there is no
    // geometry to work out.
    if (pictureSize_.isEmpty() || size.isEmpty())
        return;
    // The control draws the watermark stretched to its own size.
    control.SetAutoSize(false);
    // Without an anchor the control keeps its top-left corner, and only its size follows the view.
    QPoint at = control.pos();
    if (anchor_) {
        const TPoint corner = anchor_->resolve(pictureSize_.width(), pictureSize_.height(), size.width(), size.height());
        // FromPicture answers in the view's own coordinates; adding the view's position gives
        // those the control is placed in.
        const TPoint view = w_.pictureView->FromPicture(corner.X, corner.Y);
        at = QPoint(view.X, view.Y) + w_.pictureView->pos();
    }
    // scale_ is device pixels per picture pixel; the geometry is in control
    // coordinates.
    const double ratio = control.devicePixelRatioF();
    // A mark 200 wide at scale 1.5 on a display of ratio 2 gets 200 * 0.75 = 150 control pixels.
    control.setGeometry(at.x(), at.y(), shown(size.width(), scale_ / ratio), shown(size.height(), scale_ / ratio));
    control.Invalidate();
}

void WatermarkTool::followView(double scale, QSize pictureSize)
{
    // ViewZoom gives 0 as the scale when there is no picture; 1 stands in so that the geometry
    // stays usable.
    scale_ = scale > 0 ? scale : 1.0;
    pictureSize_ = pictureSize;
    layout();
}

void WatermarkTool::setSizePercent(int percent)
{
    sizePercent_ = std::clamp(percent, 0, 100);
    showPreview();
}

void WatermarkTool::setAnchor(std::optional<std::pair<int, int>> cell)
{
    // The margin is fixed into the anchor here, so a later change of margin_ does not move an
    // anchor already set.
    if (cell)
        anchor_ = AnchoredPosition(cell->first, cell->second, margin_);
    else
        anchor_.reset();
    showPreview();
}

QString WatermarkTool::placeText() const { return anchor_ ? PositionText(*anchor_) : QString(); }

void WatermarkTool::takeSettings(int sizePercent, const QString& place)
{
    sizePercent_ = std::clamp(sizePercent, 0, 100);
    // An empty place means where dragged, so the old anchor has to go even when no new one
    // follows.
    anchor_.reset();
    if (!place.isEmpty()) {
        anchor_ = ParsePosition(place);
        // The menu's anchors keep the margin of the one kept.
        for (const AxisPosition* axis : {&anchor_->x, &anchor_->y})
            if (axis->anchor != AxisPosition::Center && axis->offset != 0)
                margin_ = std::abs(axis->offset);
    }
    // Calls layout rather than showPreview, so taking settings does not bring back a hidden
    // preview.
    layout();
}

void WatermarkTool::dragged()
{
    // Already free and visible: the control is where it was dropped and nothing else depends on
    // that.
    if (!anchor_ && previewShown_)
        return;
    // Must come before layout, which would otherwise put the control back at its anchor.
    anchor_.reset();
    previewShown_ = true;
    layout();
}

void WatermarkTool::showPreview()
{
    previewShown_ = true;
    layout();
}

void WatermarkTool::hidePreview()
{
    previewShown_ = false;
    layout();
}

// The items are remembered for layout to tick, so they must live as long as this tool goes on
// calling it. The submenus belong to the given menu.
void WatermarkTool::buildMenu(QMenu& menu, int group)
{
    QMenu* sizes = new QMenu(QCoreApplication::translate("WatermarkTool", "Watermark size"), &menu);
    // An action group is exclusive by default, so its items behave as radio choices.
    auto* sizeGroup = new QActionGroup(sizes);
    for (int percent : kSizeSteps) {
        QAction* item = sizes->addAction(percent == 0 ? QCoreApplication::translate("WatermarkTool", "Its own size")
                                                      : QCoreApplication::translate("WatermarkTool", "%1 % of the picture's width").arg(percent));
        item->setCheckable(true);
        sizeGroup->addAction(item);
        QObject::connect(item, &QAction::triggered, &w_, [this, percent] { setSizePercent(percent); });
        sizeItems_.emplace_back(item, percent);
    }
    QMenu* places = new QMenu(QCoreApplication::translate("WatermarkTool", "Watermark place"), &menu);
    auto* placeGroup = new QActionGroup(places);
    for (int cell = -1; cell < 9; ++cell) {
        QAction* item = places->addAction(cell < 0 ? QCoreApplication::translate("WatermarkTool", "Where dragged")
                                                   : QCoreApplication::translate("WatermarkTool", kAnchorNames[cell]));
        item->setCheckable(true);
        placeGroup->addAction(item);
        QObject::connect(item, &QAction::triggered, &w_, [this, cell] {
            setAnchor(cell < 0 ? std::nullopt : std::optional<std::pair<int, int>>({cell % 3, cell / 3}));
        });
        placeItems_.emplace_back(item, cell);
    }
    // The caller's group number is stored on each submenu's own action, where the menu's owner can
    // read it back.
    menu.addMenu(sizes)->setData(group);
    menu.addMenu(places)->setData(group);
    // Gives the new items their first ticks from the present settings.
    layout();
}

void WatermarkTool::setIntoPicture()
{
    // Comes first, because the size and place below are measured on the picture that will be
    // changed.
    w_.ensureFullPicture();
    if (!w_.checkPictureShown())
        return;
    const TGraphic* mark = w_.watermarkImage->Picture().Graphic();
    if (!mark)
        return;
    // Its destructor repaints the view on every way out from here, an exception from the change
    // included.
    struct Repaint {
        TPictureView* view;
        ~Repaint() { view->Invalidate(); }
    } repaint{w_.pictureView};
    const TPicture& picture = w_.pictureView->Picture();
    // The size in picture pixels, as the control shows it at the view's
    // scale; the place the anchor's, or the control's mapped through the view.
    const QSize size = WatermarkSize(mark->Width(), mark->Height(), picture.Width(), sizePercent_);
    const TRect under = w_.pictureUnder(*w_.watermarkImage);
    const TPoint at = anchor_ ? anchor_->resolve(picture.Width(), picture.Height(), size.width(), size.height())
                              : TPoint{under.Left, under.Top};
    bool fits = true;
    // The lambda hands its result out through fits, which is read straight after, so this relies
    // on Change running it before returning.
    w_.document().Change([&](TPicture& p) { fits = BlendWatermarkOn(p, *mark, at, blend_, size); });
    if (!fits)
        Dialogs().ShowMessage(&w_, QCoreApplication::translate("Commands", kWatermarkTooTall));
    else
        hidePreview();
}

void WatermarkTool::blendPercentChanged()
{
    // The field's value is stored as it is; layout and the blend deal with values outside 1 to
    // 100.
    blend_ = w_.blendPercent->Value();
    showPreview();
}
