// SPDX-License-Identifier: MIT
// The user's choices kept between runs in the settings file.
#include "Form1.h"

#include <QFile>
#include <QFileInfo>

#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "platform/ui/Dialogs.h"

namespace {
const QString kSection = QStringLiteral("X");
}

SettingsFiles TForm1::SettingsFileNames() { return SettingsOverride.empty() ? LocateSettingsFiles() : SettingsOverride; }

void TForm1::LoadSettings()
{
    const IniFile ini(SettingsFileNames().read);
    Movinglabel1->SetCaption(ini.ReadString(kSection, QStringLiteral("Text"), QStringLiteral("Mervane")) +
                             QLatin1Char(' '));
    const QString mark = ini.ReadString(kSection, QStringLiteral("Mark"), QString());
    movingimage1->SetFilename(mark);
    // A watermark file that cannot be read is reported; the other
    // settings are still read, so that closing keeps them.
    Guarded(this, [&] {
        if (!FileExists(mark))
            return;
        try {
            movingimage1->Picture().LoadFromFile(mark);
        } catch (const Exception& e) {
            throw Exception(QStringLiteral("The watermark \"%1\" could not be read. %2").arg(mark, e.message()));
        }
        movingimage1->update();
    });
    TFont font = Movinglabel1->Font();
    font.SetName(ini.ReadString(kSection, QStringLiteral("Name"), font.Name()));
    font.SetCharset(uint8_t(ini.ReadInteger(kSection, QStringLiteral("CharSet"), font.Charset())));
    font.SetColor(ini.ReadInteger(kSection, QStringLiteral("Color"), font.Color()));
    font.SetSize(ini.ReadInteger(kSection, QStringLiteral("Size"), font.Size()));
    font.SetStyle(uint8_t(ini.ReadInteger(kSection, QStringLiteral("Style"), font.Style())));
    Movinglabel1->SetFont(font);
    Shape5->SetBrushColor(font.Color());
    Shape1->SetBrushColor(ini.ReadInteger(kSection, QStringLiteral("FColor"), Shape1->BrushColor()));
    Shape2->SetBrushColor(ini.ReadInteger(kSection, QStringLiteral("BColor"), Shape2->BrushColor()));
    SpinEdit1->SetValue(ini.ReadInteger(kSection, QStringLiteral("Transp"), SpinEdit1->Value()));
    SpinEdit2->SetValue(ini.ReadInteger(kSection, QStringLiteral("Border_Width"), SpinEdit2->Value()));
    SpinEdit3->SetValue(ini.ReadInteger(kSection, QStringLiteral("Resize"), SpinEdit3->Value()));
    // Anything but "strip" keeps the metadata (the location never).
    document_->SetMetadataPolicy(ini.ReadString(kSection, QStringLiteral("Metadata"), QStringLiteral("keep"))
                                         .trimmed()
                                         .compare(QLatin1String("strip"), Qt::CaseInsensitive) == 0
                                     ? MetadataPolicy::Strip
                                     : MetadataPolicy::Keep);
    // The history's budget in MiB (0 keeps only the latest step); a
    // negative one keeps the default.
    const int historyMB = ini.ReadInteger(kSection, QStringLiteral("HistoryMB"), kDefaultHistoryMB);
    historyMB_ = historyMB >= 0 ? historyMB : kDefaultHistoryMB;
    document_->SetHistoryBudget(std::size_t(historyMB_) << 20);
}

void TForm1::SaveSettings()
{
    const SettingsFiles files = SettingsFileNames();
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
    const TFont& font = Movinglabel1->Font();
    ini.WriteString(kSection, QStringLiteral("Text"), Movinglabel1->Caption());
    ini.WriteString(kSection, QStringLiteral("Mark"), movingimage1->Filename());
    ini.WriteString(kSection, QStringLiteral("Name"), font.Name());
    ini.WriteInteger(kSection, QStringLiteral("CharSet"), font.Charset());
    ini.WriteInteger(kSection, QStringLiteral("Color"), font.Color());
    ini.WriteInteger(kSection, QStringLiteral("Size"), font.Size());
    ini.WriteInteger(kSection, QStringLiteral("Style"), font.Style());
    ini.WriteInteger(kSection, QStringLiteral("FColor"), Shape1->BrushColor());
    ini.WriteInteger(kSection, QStringLiteral("BColor"), Shape2->BrushColor());
    ini.WriteInteger(kSection, QStringLiteral("Transp"), SpinEdit1->Value());
    ini.WriteInteger(kSection, QStringLiteral("Border_Width"), SpinEdit2->Value());
    ini.WriteInteger(kSection, QStringLiteral("Resize"), SpinEdit3->Value());
    ini.WriteInteger(kSection, QStringLiteral("HistoryMB"), historyMB_);
    // Metadata has no control in the window: the user's line is left as it
    // is, and a file without one keeps the default.
}
