#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QStringList>

#include "platform/Types.h"

namespace {

class QtDialogService final : public DialogService {
public:
    bool OpenPicture(QWidget* parent, const QString& filter, QString& fileName) override
    {
        const QString name = QFileDialog::getOpenFileName(parent, QString(), QString(), QtFilterFromPairs(filter));
        if (name.isEmpty())
            return false;
        fileName = name;
        return true;
    }

    bool SavePicture(QWidget* parent, const QString& filter, const QString& defaultSuffix, const QString& initialDir,
                     QString& fileName) override
    {
        QFileDialog dialog(parent, QString(), initialDir, QtFilterFromPairs(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        fileName = dialog.selectedFiles().first();
        return true;
    }

    bool ChooseFont(QWidget* parent, TFont& font) override
    {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font.ToQFont(), parent);
        if (ok)
            font = TFont::FromQFont(chosen, font.Color());
        return ok;
    }

    void ShowMessage(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
        box.exec();
    }

    void ReportError(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), ErrorReportText(text),
                        QMessageBox::Ok, parent);
        box.exec();
    }
};

QtDialogService& qtService()
{
    static QtDialogService service;
    return service;
}

DialogService* current = nullptr;

} // namespace

DialogService& Dialogs() { return current ? *current : qtService(); }

void SetDialogService(DialogService* service) { current = service; }

QString ErrorReportText(const QString& message)
{
    if (message.isEmpty() || message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString QtFilterFromPairs(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const int paren = int(description.indexOf(QLatin1String(" (")));
        if (paren >= 0)
            description = description.left(paren);
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

void Guarded(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        Dialogs().ReportError(parent, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        Dialogs().ReportError(parent, QString::fromUtf8(e.what()));
    }
}
