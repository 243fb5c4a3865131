// SPDX-License-Identifier: MIT
#include "platform/ui/Dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QBoxLayout>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>

#include "platform/Colors.h"
#include "platform/Types.h"
#include "platform/ui/ResizeDialog.h"
#include "platform/ui/SaveOptionsPanel.h"

namespace {

// Shows the program's file, font, resize and message dialogs as modal Qt windows, and turns the
// callers' filter strings into Qt's form. Callers reach the service through Dialogs(), which
// returns the installed service or else the one Qt instance, built on first use. The choosing
// methods write to their reference parameters only after the user accepts, so a cancel leaves the
// caller's values alone. Guarded runs event handlers and reports their errors through the same
// service, so a replacement receives those reports too.
class QtDialogService final : public DialogService {
public:
    bool OpenPicture(QWidget* parent, const QString& filter, const QString& initialDir, QString& fileName) override
    {
        const QString name = QFileDialog::getOpenFileName(parent, QString(), initialDir, QtFilterFromPairs(filter));
        if (name.isEmpty())
            return false;
        fileName = name;
        return true;
    }

    bool SavePicture(QWidget* parent, const QString& filter, const QString& defaultSuffix, const QString& initialDir,
                     QString& fileName, SaveChoices& choices, const SaveSizeEstimate& estimate) override
    {
        QFileDialog dialog(parent, QString(), initialDir, QtFilterFromPairs(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt's own dialog, so that the options sit under its file list.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The layout and the name field used below are those of Qt's own dialog, so this comes
        // after the option above. The dialog owns the panel, so the choices must be read before
        // the dialog goes out of scope.
        auto* options = new SaveOptionsPanel(choices, estimate, &dialog);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(options, grid->rowCount(), 0, 1, grid->columnCount());
        auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The type the file would have: a typed extension, else the chosen type's.
        const auto showType = [&] {
            const QString typed = nameEdit ? nameEdit->text().trimmed() : QString();
            // With suffix png and "holiday" typed the panel gets "a.png"; with "holiday.jpg" typed
            // it gets that name, so its options match the typed extension.
            options->setFileName(!typed.isEmpty() && typed.contains(QLatin1Char('.'))
                                     ? typed
                                     : QStringLiteral("a.") + dialog.defaultSuffix());
        };
        // A name typed without an extension takes the chosen type's; a typed
        // extension wins over the type.
        dialog.setDefaultSuffix(SuffixOfFilter(dialog.selectedNameFilter(), defaultSuffix));
        // The suggested name shows the chosen type's extension, and follows
        // the type when another is chosen.
        const QString suggested = QFileInfo(fileName).completeBaseName();
        if (!suggested.isEmpty())
            dialog.selectFile(suggested + QLatin1Char('.') + dialog.defaultSuffix());
        // The suffix changes first, because both the new name and showType read it. With
        // "trip.v2.png" entered, choosing a *.jpg type gives "trip.v2.jpg", since just the last
        // extension is dropped.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
            dialog.setDefaultSuffix(SuffixOfFilter(chosen, defaultSuffix));
            const QStringList typed = dialog.selectedFiles();
            const QString base = typed.isEmpty() ? QString() : QFileInfo(typed.first()).completeBaseName();
            if (!base.isEmpty())
                dialog.selectFile(base + QLatin1Char('.') + dialog.defaultSuffix());
            showType();
        });
        if (nameEdit)
            QObject::connect(nameEdit, &QLineEdit::textChanged, &dialog, showType);
        showType();
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        fileName = dialog.selectedFiles().first();
        choices = options->choices();
        return true;
    }

    // The font chooser with a colour button beside OK, so font and colour
    // are chosen in one dialog.
    bool ChooseFont(QWidget* parent, TFont& font) override
    {
        QDialog dialog(parent);
        dialog.setWindowTitle(QCoreApplication::translate("Dialogs", "Font"));
        auto* chooser = new QFontDialog(&dialog);
        // Clears the window flag so the chooser is laid out inside this dialog instead of opening
        // as a window of its own; it brings no buttons, so OK and Cancel are supplied below.
        chooser->setWindowFlags(Qt::Widget);
        chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        // A name such as "Arial" is drawn by a substitute: the chooser opens
        // on the family actually used.
        const QString shownFamily = QFontInfo(font.ToQFont()).family();
        QFont start = font.ToQFont();
        start.setFamily(shownFamily);
        // Qt rejects a point size of zero or less, so such a size opens the chooser at 1.
        start.setPointSize(std::max(1, font.Size()));
        chooser->setCurrentFont(start);
        // Closing the embedded chooser, as Escape does while it has the focus, would otherwise
        // hide just that part and leave the outer dialog open.
        QObject::connect(chooser, &QDialog::accepted, &dialog, &QDialog::accept);
        QObject::connect(chooser, &QDialog::rejected, &dialog, &QDialog::reject);

        TColor colour = font.Color();
        auto* colourButton = new QPushButton(QCoreApplication::translate("Dialogs", "&Colour..."), &dialog);
        // Keeps Enter from opening the colour dialog: push buttons in a dialog are auto-default
        // unless told otherwise.
        colourButton->setAutoDefault(false);
        auto showColour = [&] {
            QPixmap swatch(16, 16);
            swatch.fill(ColorToQColor(colour));
            colourButton->setIcon(QIcon(swatch));
        };
        showColour();
        QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
            const QColor picked = QColorDialog::getColor(ColorToQColor(colour), &dialog, QCoreApplication::translate("Dialogs", "Colour"));
            // A cancelled colour dialog returns an invalid colour. Picking the same colour again
            // also changes nothing, so the stored TColor value is not rewritten through RGB.
            if (picked.isValid() && picked != ColorToQColor(colour)) {
                colour = QRgbToColor(picked.rgb());
                showColour();
            }
        });
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        auto* row = new QHBoxLayout;
        row->addWidget(colourButton);
        row->addStretch();
        row->addWidget(buttons);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(chooser);
        layout->addLayout(row);
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        if (dialog.exec() != QDialog::Accepted)
            return false;

        const QFont chosen = chooser->currentFont();
        TFont result = TFont::FromQFont(chosen, colour);
        // The user kept the family: the stored name stays as it was.
        if (chosen.family() == shownFamily)
            result.SetName(font.Name());
        result.SetCharset(font.Charset());
        font = result;
        return true;
    }

    bool ChooseResize(QWidget* parent, QSize picture, ResizeForm& form) override
    {
        ResizeDialog dialog(picture, form, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        form = dialog.form();
        return true;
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

    bool Choose(QWidget* parent, const QString& text, const QString& accept, const QString& reject) override
    {
        QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                        parent);
        QPushButton* yes = box.addButton(accept, QMessageBox::AcceptRole);
        QPushButton* no = box.addButton(reject, QMessageBox::RejectRole);
        // Enter and Escape both give the rejecting answer, so accepting takes a deliberate choice
        // of the other button.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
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

// The pointer is not owned, so an installed service must be replaced, or null set, before it is
// destroyed.
void SetDialogService(DialogService* service) { current = service; }

QString ErrorReportText(const QString& message)
{
    // back() needs a non-empty string, so emptiness is tested first; an empty message becomes a
    // lone full stop. "Disk full" gets a stop, while "Stopped!" stays, as "!" sorts below ".".
    if (message.isEmpty() || message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString QtFilterFromPairs(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // "PNG (*.png)|*.png|All|*.png;*.bmp" gives "PNG (*.png);;All (*.png *.bmp)". The bound i + 1
    // skips a last description without patterns, and an empty filter gives an empty string.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // The pattern list in the description is cut, or it would appear twice once the patterns
        // are appended.
        const int paren = int(description.indexOf(QLatin1String(" (")));
        if (paren >= 0)
            description = description.left(paren);
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The two-argument arg fills both places in one pass, so a "%2" inside a description stays
        // plain text.
        out << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QString SuffixOfFilter(const QString& qtFilter, const QString& fallback)
{
    // The last parentheses count, so "Bitmap (old) (*.bmp)" still gives "bmp".
    const int open = int(qtFilter.lastIndexOf(QLatin1Char('(')));
    const int close = int(qtFilter.lastIndexOf(QLatin1Char(')')));
    if (open < 0 || close < open)
        return fallback;
    const QStringList patterns = qtFilter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (patterns.size() != 1 || !patterns[0].startsWith(QLatin1String("*.")) || patterns[0].size() < 3)
        return fallback;
    return patterns[0].mid(2);
}

void Guarded(QWidget* parent, const std::function<void()>& handler)
{
    // bad_alloc derives from std::exception, so its handler must come first for the fixed text to
    // be used.
    try {
        handler();
    } catch (const std::bad_alloc&) {
        Dialogs().ReportError(parent, QCoreApplication::translate("Dialogs", "Out of memory"));
    } catch (const std::exception& e) {
        Dialogs().ReportError(parent, QString::fromUtf8(e.what()));
    }
}
