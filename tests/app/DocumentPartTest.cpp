// The document on its own, without a window: what it asks of the rest of the
// window when it loads, saves and drops changes, and how its counter follows edits.
#include "TestPictures.h"
#include "app/Document.h"
#include "history/EditHistory.h"
#include "platform/MessageBox.h"
#include "platform/PictureIO.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

// Builds a Document with no window: every request it makes through Needs is logged by name into
// calls, message boxes are logged into boxes and answered from answers, and the edit history works
// on the document's own picture.
class DocumentPart : public testing::Test {
protected:
    QTemporaryDir dir;
    QStringList calls;               // what the document asked of the window, in order
    QImage merged;                   // what merging the annotations gives
    std::deque<msg::Button> answers; // answers to the message boxes, in order
    QStringList boxes;
    std::unique_ptr<EditHistory> history;
    std::unique_ptr<Document> document;

    void SetUp() override
    {
        // Each box records its text and takes the next queued answer; with none queued it is
        // answered Ok.
        msg::setScript([this](const msg::Record& r) {
            boxes << r.text;
            if (answers.empty())
                return msg::Ok;
            const msg::Button b = answers.front();
            answers.pop_front();
            return b;
        });
        EditHistory::Host host;
        host.capture = [](const EditState&) { return EditState{}; };
        host.restore = [](const EditState&, bool) {};
        // document is read when the lambda runs, not when it is stored, although history is made
        // before document.
        host.picture = [this]() -> QImage& { return document->workBitmap(); };
        host.guard = [](const std::function<void()>& command) { command(); };
        history = std::make_unique<EditHistory>(std::move(host), nullptr);

        Document::Needs needs;
        needs.finishDerive = [this] { calls << QStringLiteral("finish"); };
        needs.mergeObjects = [this] {
            calls << QStringLiteral("merge");
            return merged;
        };
        needs.showWorkingPicture = [this] { calls << QStringLiteral("show"); };
        needs.adjustmentsSaved = [this] { calls << QStringLiteral("saved"); };
        needs.showLoaded = [this](const QString& name) { calls << QStringLiteral("loaded ") + name; };
        needs.dropObjects = [this] { calls << QStringLiteral("drop"); };
        needs.enableEditing = [this](bool on) { calls << QStringLiteral("editing %1").arg(on); };
        needs.close = [this] { calls << QStringLiteral("close"); };
        document = std::make_unique<Document>(nullptr, *history, std::move(needs));
    }

    // Clears the script so no later test reaches a lambda bound to this destroyed fixture.
    void TearDown() override { msg::setScript({}); }

    QString writeJpeg(const QString& name, const QImage& picture)
    {
        const QString p = dir.filePath(name);
        PictureIO::saveJpeg(p, picture);
        return p;
    }
};

TEST_F(DocumentPart, OpensAndSavesThroughWhatItIsGiven)
{
    // Opening asks the window to show the picture, then the file's name, then to enable editing.
    // Saving finishes the derive, merges the annotations into the picture and reports the
    // adjustments as saved.
    const QString file = writeJpeg(QStringLiteral("photo.jpg"), testpics::gradient(40, 30));
    document->OpenFile(file);
    EXPECT_EQ(calls, (QStringList{"show", "loaded photo.jpg", "editing 1"}));
    EXPECT_EQ(document->fileName(), file);
    EXPECT_EQ(document->workBitmap().size(), QSize(40, 30));
    EXPECT_TRUE(boxes.isEmpty());

    calls.clear();
    merged = testpics::filled(40, 30, qRgb(200, 30, 30));
    document->ObjectAdded();
    ASSERT_TRUE(document->SaveImageFile(file));
    // The derive is whole before the merge, and the merged picture is the working one before the write.
    EXPECT_EQ(calls, (QStringList{"finish", "merge", "saved"}));
    // Equal cache keys mean the working bitmap shares the merged image's data, so the merge result
    // itself is what was written.
    EXPECT_EQ(document->workBitmap().cacheKey(), merged.cacheKey());
    EXPECT_EQ(document->changeCounter(), 0);
    EXPECT_FALSE(document->modified());
    // A tolerance of 3 allows for JPEG's lossy coding.
    EXPECT_TRUE(testpics::samePixels(PictureIO::loadJpeg(file).picture, merged, 3));
}

TEST_F(DocumentPart, ARefusedFileClosesTheWindowAndNeverBecomesTheDocument)
{
    // A refused extension closes the window and turns editing off, while the earlier file name
    // stays.
    document->SetFileName(QStringLiteral("/kept.jpg"));
    document->OpenFile(dir.filePath(QStringLiteral("picture.png")));
    EXPECT_EQ(calls, (QStringList{"close", "editing 0"}));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("The internal image editor only supports JPG file types.")});
    EXPECT_EQ(document->fileName(), QStringLiteral("/kept.jpg"));
}

TEST_F(DocumentPart, CounterAndUnsavedFlagFollowEdits)
{
    QList<bool> shown; // what Apply is told, in order
    QObject::connect(document.get(), &Document::modifiedChanged, [&](bool on) { shown << on; });
    // A table of edits as member-function pointers, each with the counter and unsaved flag
    // expected after it.
    struct Step {
        void (Document::*edit)();
        int counter;
        bool modified;
    };
    const Step steps[] = {
        {&Document::ObjectAdded, 1, true},      {&Document::ObjectAdded, 2, true},
        {&Document::ObjectDeleted, 1, true},    {&Document::ObjectDeleted, 0, false},
        {&Document::ObjectDeleted, 0, false},   // never below 0
        {&Document::PictureAdjusted, 0, true},  {&Document::ObjectAdded, 1, true},
        {&Document::ObjectDeleted, 0, true},    // an unsaved adjustment keeps Apply enabled
    };
    int i = 0;
    for (const Step& step : steps) {
        (document.get()->*step.edit)();
        EXPECT_EQ(document->changeCounter(), step.counter) << "step " << i;
        EXPECT_EQ(document->modified(), step.modified) << "step " << i;
        EXPECT_EQ(shown.last(), step.modified) << "step " << i;
        ++i;
    }
}

TEST_F(DocumentPart, TheQuestionBeforeDroppingChanges)
{
    // With no changes the question is skipped and the answer is to go ahead.
    EXPECT_TRUE(document->AskToSaveChanges()) << "nothing unsaved: nothing asked";
    EXPECT_TRUE(boxes.isEmpty());

    document->ObjectAdded();
    // Cancel refuses to go on and asks nothing of the window.
    answers = {msg::Cancel};
    EXPECT_FALSE(document->AskToSaveChanges());
    EXPECT_TRUE(calls.isEmpty());

    // No allows going on and drops the annotations through dropObjects.
    answers = {msg::No};
    EXPECT_TRUE(document->AskToSaveChanges());
    EXPECT_EQ(calls, QStringList{"drop"});

    // Yes without a file: the save writes nothing and says so.
    calls.clear();
    // Yes tries to save and the second answer, Ok, closes the error box. The save still finishes
    // and merges before it finds no file, and false is returned.
    answers = {msg::Yes, msg::Ok};
    EXPECT_FALSE(document->AskToSaveChanges());
    EXPECT_EQ(boxes.last(), QStringLiteral("Error saving changes to: \n"));
    EXPECT_EQ(calls, (QStringList{"finish", "merge"}));
}

} // namespace
