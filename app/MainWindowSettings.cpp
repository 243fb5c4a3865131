// SPDX-License-Identifier: MIT
// The user's choices kept between runs in the settings file (Settings.h:
// the structure and its keys; SettingsFiles.h: where the file is).
#include "MainWindow.h"

#include <QFile>
#include <QFileInfo>

#include "Settings.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "platform/ui/Dialogs.h"

SettingsFiles MainWindow::settingsFileNames() { return settingsOverride.empty() ? LocateSettingsFiles() : settingsOverride; }

WindowSettings MainWindow::settings() const
{
    WindowSettings s;
    s.title = titleLabel->Caption();
    s.markFile = watermarkImage->Filename();
    s.font = titleLabel->Font();
    s.frameColour = frameColourSwatch->BrushColor();
    s.borderColour = borderColourSwatch->BrushColor();
    s.blend = blendPercent->Value();
    s.markSize = watermarkTool_.sizePercent();
    s.markAt = watermarkTool_.placeText();
    s.frameWidth = frameWidth->Value();
    s.resizeLimit = resizeLimit->Value();
    s.historyMB = historyMB_;
    const SaveChoices& save = document_->Choices();
    s.metadata = save.metadata;
    s.quality = save.quality;
    s.maxKB = save.maxKB;
    s.recent = recent_;
    s.place = normalPlace();
    s.maximized = windowState() & Qt::WindowMaximized;
    s.stayOnTop = stayOnTopAction->isChecked();
    s.cropAspect = cropTool_.aspect();
    return s;
}

void MainWindow::loadSettings()
{
    const WindowSettings s = ReadSettings(IniFile(settingsFileNames().read), settings());
    titleLabel->SetCaption(s.title);
    watermarkImage->SetFilename(s.markFile);
    // A watermark file that cannot be read is reported; the other
    // settings are still taken, so that closing keeps them.
    Guarded(this, [&] {
        if (!FileExists(s.markFile))
            return;
        try {
            watermarkImage->Picture().LoadFromFile(s.markFile);
        } catch (const Exception& e) {
            throw Exception(tr("The watermark \"%1\" could not be read. %2").arg(s.markFile, e.message()));
        }
        watermarkImage->update();
    });
    titleLabel->SetFont(s.font);
    titleColourSwatch->SetBrushColor(s.font.Color());
    frameColourSwatch->SetBrushColor(s.frameColour);
    borderColourSwatch->SetBrushColor(s.borderColour);
    blendPercent->SetValue(s.blend);
    watermarkTool_.takeSettings(s.markSize, s.markAt);
    frameWidth->SetValue(s.frameWidth);
    resizeLimit->SetValue(s.resizeLimit);
    document_->SetSaveChoices({.quality = s.quality, .metadata = s.metadata, .maxKB = s.maxKB});
    historyMB_ = s.historyMB;
    document_->SetHistoryBudget(std::size_t(historyMB_) << 20);
    recent_ = s.recent;
    showRecentFiles();
    setStayOnTop(s.stayOnTop);
    cropTool_.setAspect(s.cropAspect);
    restorePlace(s);
}

void MainWindow::saveSettings()
{
    const SettingsFiles files = settingsFileNames();
    if (files.write != files.read && !QFileInfo::exists(files.write)) {
        // The first save away from a read-only file keeps what else it holds.
        QFile from(files.read);
        QFile to(files.write);
        if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly))
            to.write(from.readAll());
    }
    IniFile ini(files.write);
    // A damaged file leaves only what could be read in it.
    ini.Tidy();
    WriteSettings(ini, settings());
}
