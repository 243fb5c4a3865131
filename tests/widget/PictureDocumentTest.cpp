// SPDX-License-Identifier: MIT
// The document without a window: sequences of opens, commands, turns,
// undo, redo, refused opens, pastes and quick saves, each checked for the
// picture, its source, its photo information and the file a quick save
// writes; and the history's memory budget.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ProfileSupport.h"
#include "TestSupport.h"
#include "app/PictureDocument.h"
#include "imaging/Commands.h"
#include "platform/PixelStore.h"
#include "platform/Writers.h"

namespace {

// A profile LittleCMS takes for an RGB profile, as the readers require;
// made once, so that every call gives the same bytes.
QByteArray rgbProfile()
{
    static const QByteArray icc = WideGamutProfile();
    return icc;
}

bool samePixels(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelColor(x, y) != b.PixelColor(x, y))
                return false;
    return true;
}

TBitmap after(const TBitmap& source, const std::function<void(TPicture&)>& command)
{
    TPicture p;
    p.SetBitmap(source);
    command(p);
    return p.Bitmap();
}

enum class Op { OpenPlain, OpenPhoto, OpenDamagedFile, Sharpen, TurnRight, TurnLeft, Undo, Redo, Paste, QuickSave };

} // namespace

class PictureDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plain = dir.filePath(QStringLiteral("plain.bmp"));
        GradientBitmap(40, 30).SaveToFile(plain);
        photo = dir.filePath(QStringLiteral("photo.png"));
        SaveOptions options;
        options.photo.icc = rgbProfile();
        WritePictureFile(GradientBitmap(24, 36), photo, options);
        damaged = dir.filePath(QStringLiteral("cut.png"));
        QFile cut(damaged);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(FileBytes(photo).left(20));
    }

    // Runs one operation; what a quick save wrote goes to `written`.
    void run(PictureDocument& doc, Op op)
    {
        switch (op) {
        case Op::OpenPlain: doc.Open(plain); break;
        case Op::OpenPhoto: doc.Open(photo); break;
        case Op::OpenDamagedFile: EXPECT_ANY_THROW(doc.Open(damaged)); break;
        case Op::Sharpen: EXPECT_TRUE(doc.Change(SharpenPicture)); break;
        case Op::TurnRight: doc.Turn(Turn::Right); break;
        case Op::TurnLeft: doc.Turn(Turn::Left); break;
        case Op::Undo: doc.Undo(); break;
        case Op::Redo: doc.Redo(); break;
        case Op::Paste: doc.Paste(GradientBitmap(7, 5)); break;
        case Op::QuickSave: written = QFileInfo(doc.QuickSave()).fileName(); break;
        }
    }

    QTemporaryDir dir;
    QString plain, photo, damaged, written;
};

TEST_F(PictureDocumentTest, SequencesKeepPictureSourceAndPhotoTogether)
{
    const TBitmap plainPicture = GradientBitmap(40, 30);
    const TBitmap photoPicture = GradientBitmap(24, 36);
    const TBitmap sharpened = after(photoPicture, SharpenPicture);
    const TBitmap turned = after(photoPicture, [](TPicture& p) { TurnPicture(p, Turn::Right); });
    const TBitmap sharpenedTurned = after(sharpened, [](TPicture& p) { TurnPicture(p, Turn::Right); });
    const TBitmap pasted = GradientBitmap(7, 5);
    const QString clipboard = PictureDocument::kClipboardSource;

    struct Case {
        const char* name;
        std::vector<Op> ops;
        const TBitmap* picture;
        QString source; // file name, or the clipboard's
        bool hasProfile;
        QString quickSave; // what a quick save writes next; empty: none possible
        bool modified;
    };
    const Case cases[] = {
        {"open, open, undo", {Op::OpenPlain, Op::OpenPhoto, Op::Undo}, &plainPicture, "plain.bmp", false,
         "plain[1].bmp", false},
        {"an open undone and redone", {Op::OpenPlain, Op::OpenPhoto, Op::Undo, Op::Redo}, &photoPicture, "photo.png",
         true, "photo[1].png", false},
        {"a refused open", {Op::OpenPhoto, Op::Sharpen, Op::OpenDamagedFile}, &sharpened, "photo.png", true,
         "photo[1].png", true},
        {"a refused open, then undo", {Op::OpenPhoto, Op::Sharpen, Op::OpenDamagedFile, Op::Undo}, &photoPicture,
         "photo.png", true, "photo[1].png", false},
        {"undo after a turn takes back the turn only", {Op::OpenPhoto, Op::Sharpen, Op::TurnRight, Op::Undo},
         &sharpened, "photo.png", true, "photo[1].png", true},
        {"two undos after a turn", {Op::OpenPhoto, Op::Sharpen, Op::TurnRight, Op::Undo, Op::Undo}, &photoPicture,
         "photo.png", true, "photo[1].png", false},
        {"turns undone and redone", {Op::OpenPhoto, Op::Sharpen, Op::TurnRight, Op::Undo, Op::Undo, Op::Redo, Op::Redo},
         &sharpenedTurned, "photo.png", true, "photo[1].png", true},
        {"a left turn taken back by undo", {Op::OpenPhoto, Op::TurnLeft, Op::Undo}, &photoPicture, "photo.png", true,
         "photo[1].png", false},
        {"a paste", {Op::OpenPhoto, Op::Paste}, &pasted, clipboard, false, "", true},
        {"a paste undone", {Op::OpenPhoto, Op::Paste, Op::Undo}, &photoPicture, "photo.png", true, "photo[1].png",
         false},
        {"a new change forgets the redo steps", {Op::OpenPhoto, Op::Sharpen, Op::Undo, Op::TurnRight, Op::Redo},
         &turned, "photo.png", true, "photo[1].png", true},
        {"a quick save, then undo", {Op::OpenPhoto, Op::Sharpen, Op::QuickSave, Op::Undo}, &photoPicture, "photo.png",
         true, "photo[2].png", false},
        {"undo and redo with nothing to take back", {Op::Undo, Op::OpenPhoto, Op::Undo, Op::Redo}, &photoPicture,
         "photo.png", true, "photo[1].png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            if (name.contains(QLatin1Char('[')))
                QFile::remove(dir.filePath(name));
        TPicture picture;
        PictureDocument doc(picture);
        for (Op op : c.ops)
            run(doc, op);
        ASSERT_TRUE(picture.HasBitmap());
        EXPECT_TRUE(samePixels(picture.Bitmap(), *c.picture));
        EXPECT_EQ(c.source == clipboard ? doc.Source() : QFileInfo(doc.Source()).fileName(), c.source);
        EXPECT_EQ(doc.Photo().icc == rgbProfile(), c.hasProfile);
        EXPECT_EQ(doc.Modified(), c.modified);
        ASSERT_EQ(doc.CanQuickSave(), !c.quickSave.isEmpty());
        if (doc.CanQuickSave()) {
            run(doc, Op::QuickSave);
            EXPECT_EQ(written, c.quickSave);
            EXPECT_FALSE(doc.Modified());
        }
    }
}

// Steps go, oldest first, when their pixels pass the budget; turns and
// pictures that steps share cost nothing more.
TEST_F(PictureDocumentTest, TheHistoryIsBoundedByMemory)
{
    const TBitmap start = GradientBitmap(200, 100);
    const std::size_t pictureBytes = start.PixelBytes();
    // A 24-megapixel photo keeps at least ten steps by default.
    EXPECT_GE(kDefaultHistoryBytes / (6000u * 4000u * 3u), 10u);

    TPicture picture;
    PictureDocument doc(picture);
    doc.SetHistoryBudget(4 * pictureBytes + pictureBytes / 2);
    doc.Paste(start);
    for (int i = 0; i < 8; ++i)
        doc.Change([](TPicture& p) { ChangeContrast(p, ContrastStep::Up); });
    EXPECT_EQ(doc.Steps().UndoSteps(), 4u);
    EXPECT_LE(doc.Steps().Bytes(picture.Bitmap()), 4 * pictureBytes);
    for (int i = 0; i < 40; ++i)
        doc.Turn(i % 2 == 0 ? Turn::Right : Turn::Left);
    EXPECT_EQ(doc.Steps().UndoSteps(), 44u) << "a turn holds no pixels";

    // Undoing everything that is kept and redoing it holds no more.
    const TBitmap last = picture.Bitmap();
    while (doc.Undo()) {
    }
    EXPECT_LE(doc.Steps().Bytes(picture.Bitmap()), 5 * pictureBytes);
    while (doc.Redo()) {
    }
    EXPECT_TRUE(samePixels(picture.Bitmap(), last));

    // A smaller budget lets the oldest go at once; the latest change stays.
    doc.SetHistoryBudget(0);
    EXPECT_TRUE(doc.CanUndo());
    EXPECT_EQ(doc.Steps().Bytes(picture.Bitmap()), 0u);
}
