// SPDX-License-Identifier: MIT
#include "platform/ui/SaveOptionsPanel.h"

#include <exception>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "platform/SaveSize.h"
#include "platform/Writers.h"

namespace {

// Long enough for the arrows held down to settle, short enough that the
// size shows within half a second of the last change.
constexpr int kSettleMs = 120;

// Megabytes are decimal and start at exactly 1,000,000 bytes: 2,340,000 gives "About 2.3 MB",
// while 999,999 still goes to KilobytesText.
QString sizeInWords(std::uint64_t bytes)
{
    if (bytes >= 1'000'000)
        return SaveOptionsPanel::tr("About %1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
    return SaveOptionsPanel::tr("About %1").arg(KilobytesText(bytes));
}

} // namespace

SaveOptionsPanel::SaveOptionsPanel(const SaveChoices& start, SaveSizeEstimate estimate, QWidget* parent)
    : QWidget(parent), estimate_(std::move(estimate))
{
    setObjectName(QStringLiteral("saveOptions"));
    quality_ = new QSpinBox(this);
    quality_->setObjectName(QStringLiteral("saveQuality"));
    quality_->setRange(1, 100);
    quality_->setValue(start.quality);
    size_ = new QLabel(this);
    size_->setObjectName(QStringLiteral("saveSize"));
    size_->setMinimumWidth(140);
    maxKB_ = new QSpinBox(this);
    maxKB_->setObjectName(QStringLiteral("saveMaxKB"));
    maxKB_->setRange(0, 1'000'000);
    maxKB_->setSingleStep(50);
    maxKB_->setSuffix(QStringLiteral(" KB"));
    // Qt shows this text at the spin box's minimum, so 0 reads as "No limit"; changed() likewise
    // takes only values above 0 as a limit.
    maxKB_->setSpecialValueText(tr("No limit"));
    maxKB_->setValue(start.maxKB);
    removeLocation_ = new QCheckBox(tr("Remove &location"), this);
    removeLocation_->setObjectName(QStringLiteral("removeLocation"));
    // Two boxes stand for three policies: neither ticked is KeepLocation, location alone is Keep,
    // and both are Strip. Keep therefore means that the location goes and the rest stays.
    removeLocation_->setChecked(start.metadata != MetadataPolicy::KeepLocation);
    removeAll_ = new QCheckBox(tr("Remove all m&etadata"), this);
    removeAll_->setObjectName(QStringLiteral("removeMetadata"));
    removeAll_->setChecked(start.metadata == MetadataPolicy::Strip);

    auto* qualityLabel = new QLabel(tr("&Quality"), this);
    qualityLabel->setBuddy(quality_);
    auto* maxLabel = new QLabel(tr("At &most"), this);
    maxLabel->setBuddy(maxKB_);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(qualityLabel, 0, 0);
    grid->addWidget(quality_, 0, 1);
    grid->addWidget(size_, 0, 2);
    grid->addWidget(removeLocation_, 0, 3);
    grid->addWidget(maxLabel, 1, 0);
    grid->addWidget(maxKB_, 1, 1);
    grid->addWidget(removeAll_, 1, 3);
    grid->setColumnStretch(2, 1);

    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &SaveOptionsPanel::startEstimate);
    connect(quality_, &QSpinBox::valueChanged, this, &SaveOptionsPanel::changed);
    connect(maxKB_, &QSpinBox::valueChanged, this, &SaveOptionsPanel::changed);
    connect(removeLocation_, &QCheckBox::toggled, this, &SaveOptionsPanel::changed);
    connect(removeAll_, &QCheckBox::toggled, this, &SaveOptionsPanel::changed);
    // Nothing was connected while the fields were filled, so this call sets the first enabled
    // states and starts the first estimate.
    changed();
}

// Destroying a std::thread that is still joinable ends the program, and the worker uses this to
// post its result, so the panel must outlive it. A result already posted is dropped by Qt together
// with the panel.
SaveOptionsPanel::~SaveOptionsPanel()
{
    if (worker_.joinable())
        worker_.join();
}

SaveChoices SaveOptionsPanel::choices() const
{
    SaveChoices c;
    c.quality = quality_->value();
    // Strip is tested first because the location box keeps its own tick while it is disabled;
    // unticking "all" brings that earlier choice back.
    c.metadata = removeAll_->isChecked()        ? MetadataPolicy::Strip
                 : removeLocation_->isChecked() ? MetadataPolicy::Keep
                                                : MetadataPolicy::KeepLocation;
    c.maxKB = maxKB_->value();
    return c;
}

void SaveOptionsPanel::setFileName(const QString& fileName)
{
    if (fileName == fileName_)
        return;
    fileName_ = fileName;
    changed();
}

QString SaveOptionsPanel::sizeText() const { return size_->text(); }

void SaveOptionsPanel::changed()
{
    const bool lossy = WriterTakesQuality(fileName_.isEmpty() ? QStringLiteral("a.jpg") : fileName_);
    const bool fitted = lossy && maxKB_->value() > 0;
    quality_->setEnabled(lossy && !fitted);
    maxKB_->setEnabled(lossy);
    removeLocation_->setEnabled(!removeAll_->isChecked());
    // From here on the result of an estimate already running counts as out of date in
    // showEstimate().
    ++generation_;
    if (fitted) {
        size_->setText(tr("The best quality within %1 KB").arg(maxKB_->value()));
        return;
    }
    size_->clear();
    // Starting a running timer begins its interval anew, so a row of changes 50 ms apart leads to
    // one estimate, 120 ms after the last.
    if (estimate_)
        settle_.start();
}

void SaveOptionsPanel::startEstimate()
{
    if (running_)
        return; // restarted when the running one ends
    // The last worker has posted its result but is still joinable, and assigning a new thread over
    // a joinable one would end the program. The join is short, as posting was its final step.
    if (worker_.joinable())
        worker_.join();
    running_ = true;
    const std::uint64_t generation = generation_;
    const QString name = fileName_.isEmpty() ? QStringLiteral("a.jpg") : fileName_;
    // Widgets may be read only on the GUI thread, so the worker gets copies of the name, the
    // choices and the estimate function.
    const SaveChoices chosen = choices();
    worker_ = std::thread([this, generation, name, chosen, estimate = estimate_] {
        std::uint64_t bytes = 0;
        QString error;
        try {
            bytes = estimate(name, chosen);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // The queued call runs showEstimate() on the panel's own thread, so the label and running_
        // are touched there alone and need no lock.
        QMetaObject::invokeMethod(
            this, [this, generation, bytes, error] { showEstimate(generation, bytes, error); }, Qt::QueuedConnection);
    });
}

void SaveOptionsPanel::showEstimate(std::uint64_t generation, std::uint64_t bytes, const QString& error)
{
    running_ = false;
    // If the settle timer fired while this estimate ran, startEstimate() turned back, and the
    // newer one must be started here. A timer still active will do that itself, and a label that
    // is not empty holds the text of a size limit.
    if (generation != generation_) {
        if (!settle_.isActive() && size_->text().isEmpty())
            startEstimate();
        return;
    }
    size_->setText(error.isEmpty() ? sizeInWords(bytes) : tr("No estimate"));
    // An empty error also clears the tooltip that an earlier failure left.
    size_->setToolTip(error);
}
