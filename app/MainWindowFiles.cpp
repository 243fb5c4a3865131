// SPDX-License-Identifier: MIT
// The window and the files around the picture: "Recent" in the picture's
// menu, the folder's next and previous picture (Page Down, Page Up), the
// window's place kept between runs, and "Stay on top".
#include "MainWindow.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "FolderSequence.h"
#include "WindowPlace.h"
#include "platform/FileNames.h"
#include "platform/ui/Dialogs.h"

void MainWindow::buildFileItems()
{
    recentMenu = new QMenu(tr("Recent"), contextMenu);
    recentMenu->setObjectName(QStringLiteral("recentMenu"));
    // Last in the menu, so that the items above keep their places.
    QAction* recentItem = contextMenu->addMenu(recentMenu);
    recentItem->setData(int(MenuGroup::Picture));
    stayOnTopAction = addItem(tr("Stay on top"), MenuGroup::Picture, nullptr);
    stayOnTopAction->setCheckable(true);
    stayOnTopAction->setChecked(true);
    connect(stayOnTopAction, &QAction::toggled, this, [this](bool on) { setStayOnTop(on); });
    showRecentFiles();
}

void MainWindow::rememberOpened(const QString& fileName)
{
    const QString name = QFileInfo(fileName).absoluteFilePath();
    recent_.removeAll(name);
    recent_.prepend(name);
    while (recent_.size() > kRecentFiles)
        recent_.removeLast();
    showRecentFiles();
}

void MainWindow::showRecentFiles()
{
    recentMenu->clear();
    for (const QString& name : recent_) {
        QString text = name;
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* item = recentMenu->addAction(text);
        connect(item, &QAction::triggered, this, [this, name] { Guarded(this, [&] { openRecent(name); }); });
    }
    recentMenu->setEnabled(!recent_.isEmpty());
}

void MainWindow::openRecent(const QString& fileName)
{
    if (!QFileInfo::exists(fileName)) {
        // Gone since: of no more use in the list.
        recent_.removeAll(fileName);
        showRecentFiles();
        throw Exception(tr("The file \"%1\" no longer exists").arg(fileName));
    }
    loadImage(fileName);
}

void MainWindow::openNeighbour(int step)
{
    const PictureDocument& doc = *document_;
    const QString source = doc.PreviewShown() ? doc.PreviewSource() : doc.CanQuickSave() ? doc.Source() : QString();
    if (source.isEmpty())
        return;
    // After a refused picture the next step starts from it.
    const QString from = stepSource_ == source && !stepTried_.isEmpty() ? stepTried_ : source;
    const QString next = NeighbourPicture(from, step);
    if (next.isEmpty()) {
        showStatus(step > 0 ? tr("This is the folder's last picture")
                            : tr("This is the folder's first picture"));
        return;
    }
    stepSource_ = source;
    stepTried_ = next;
    loadImage(next);
}

void MainWindow::setStayOnTop(bool on)
{
    if (stayOnTopAction->isChecked() != on)
        stayOnTopAction->setChecked(on); // comes back here through toggled
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing a window's flags hides it.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

QRect MainWindow::normalPlace() const
{
    // The normal geometry is the client area's; the place starts at the frame.
    const QRect normal = normalGeometry();
    const QPoint frameOffset = geometry().topLeft() - pos();
    return QRect(normal.topLeft() - frameOffset, normal.size());
}

void MainWindow::restorePlace(const WindowSettings& s)
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    QRect place = PlaceOnScreens(s.place, screens);
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (place.isNull() && !s.place.isNull() && primary) {
        // Off every screen: the kept size, where it fits, centred.
        const QRect area = primary->availableGeometry();
        const QSize size = s.place.size().boundedTo(area.size());
        place = QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
    }
    if (!place.isNull()) {
        resize(place.size());
        move(place.topLeft());
    }
    if (s.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}
