// The user's choices kept between runs in the settings file.
#include "Form1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/FileNames.h"
#include "platform/IniFile.h"

namespace {
const QString kSection = QStringLiteral("X");
}

QString TForm1::SettingsFileName()
{
    if (!SettingsPathOverride.isEmpty())
        return SettingsPathOverride;
    const QString beside = ChangeFileExt(QCoreApplication::applicationFilePath(), QStringLiteral(".dat"));
    const QFileInfo info(beside);
    if (info.exists() ? info.isWritable() : QFileInfo(info.absolutePath()).isWritable())
        return beside;
    // An installed program's folder is not the user's to write.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + info.fileName();
}

void TForm1::LoadSettings()
{
    const IniFile ini(SettingsFileName());
    Movinglabel1->SetCaption(ini.ReadString(kSection, QStringLiteral("Text"), QStringLiteral("Mervane")) +
                             QLatin1Char(' '));
    const QString mark = ini.ReadString(kSection, QStringLiteral("Mark"), QString());
    movingimage1->SetFilename(mark);
    if (FileExists(mark)) {
        movingimage1->Picture().LoadFromFile(mark);
        movingimage1->update();
    }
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
}

void TForm1::SaveSettings()
{
    IniFile ini(SettingsFileName());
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
}
