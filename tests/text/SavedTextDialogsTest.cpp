/*
 * Drives the new-text dialog (TFNewTextObject) and the saved text manager (TFSavedTextManager)
 * through the main-window fixture. whenShown queues a zero-delay timer that acts on a dialog once
 * its modal loop runs, withoutDialog fails if a new modal dialog appears, and the input script
 * feeds queued answers to input boxes while recording each prompt. The tests check that the list
 * file is read and shown sorted, edited by Add, Edit and Delete, and written only on OK. They also
 * check that new text objects get trimmed text, and cover lists that cannot be read or written,
 * dialog layout, typed text not being completed and items longer than a line edit's default limit.
 */
#include "app/MainWindowFixture.h"
#include "SavedTextFiles.h"
#include "objects/ImageClasses.h"
#include "text/SavedTextManager.h"
#include "text/SavedTextStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

using namespace savedtextfiles;

namespace {

// Acts on the modal dialog of type D once it runs. Any other dialog is closed and
// reported, so a wrong turn fails the test instead of hanging it.
template <class D>
void whenShown(std::function<void(D&)> act)
{
    // The timer fires on the next pass of the event loop, which is inside the modal loop the
    // caller starts next. whenShown must therefore be called before the click that opens the
    // dialog. A whenShown inside act works the same way for a dialog opened from the first one.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<D*>(modal)) {
            act(*d);
            return;
        }
        ADD_FAILURE() << "expected " << D::staticMetaObject.className() << " to be showing";
        // Rejecting the wrong dialog returns from its modal loop, so the test ends with a failure;
        // a modal widget that is not a QDialog is left alone.
        if (auto* other = qobject_cast<QDialog*>(modal))
            other->reject();
    });
}

// Runs action; a dialog it shows is closed and fails the test.
void withoutDialog(const std::function<void()>& action)
{
    // The modal already showing, such as an enclosing dialog when called from inside whenShown, is
    // remembered so it is not taken for a new one.
    QWidget* before = QApplication::activeModalWidget();
    QTimer::singleShot(0, [before] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && d != before) {
            ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
            d->reject();
        }
    });
    action();
    // If action opened a modal dialog, the timer already ran inside its loop. If not,
    // processEvents runs the timer here, so it cannot fire later during another step.
    QApplication::processEvents(); // the check is spent here when no dialog ran
}

QStringList listed(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList selected(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    return out;
}

// Mouse events go to the viewport, at the centre of the row's rectangle; the row must be visible
// for the click to land on it.
void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
}

} // namespace

class SavedTextTest : public MainWindowTest {
protected:
    struct Asked {
        QString caption, prompt, start;
    };
    // asked records the caption, prompt and starting text of each input box, in order.
    std::vector<Asked> asked;                     // every input box, in order
    std::deque<std::optional<QString>> typed;     // answers: a text for OK, nullopt for Cancel

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Returning false counts as Cancel, and an empty queue also cancels. text is replaced only
        // on OK, so a nullopt answer leaves the starting text as it was.
        msg::setInputScript([this](const QString& caption, const QString& prompt, QString& text) {
            asked.push_back({caption, prompt, text});
            if (typed.empty())
                return false;
            // Copied before pop_front, which destroys the front element.
            const std::optional<QString> answer = typed.front();
            typed.pop_front();
            if (answer)
                text = *answer;
            return answer.has_value();
        });
    }
    void TearDown() override
    {
        msg::setInputScript({});
        MainWindowTest::TearDown();
    }

    QString listFile() const { return SavedTextItemsPath(); }
    // putList and listBytes work on raw bytes, so tests can compare line endings and encoding
    // exactly.
    void putList(const QByteArray& bytes) const { put(listFile(), bytes); }
    QByteArray listBytes() const { return contents(listFile()); }

    // A manager shown without a modal loop, for the button tests.
    std::unique_ptr<TFSavedTextManager> manager(const QByteArray& file)
    {
        putList(file);
        // With no parent, the returned unique_ptr alone owns the window, and it is deleted when
        // the test's variable goes out of scope. FormShow loads the list, and show displays the
        // window without a modal loop, so each click returns at once.
        auto m = std::make_unique<TFSavedTextManager>(nullptr);
        m->FormShow();
        m->show();
        return m;
    }
};

// The file mixes CRLF and LF endings and holds an empty line. Both the combo and the manager list
// must show "", "A", "b", "c", sorted without regard to case with the empty item kept. OK in the
// manager rewrites the file in CRLF in that order even though the new-text dialog is then
// cancelled.
TEST_F(SavedTextTest, BothListsShowTheFileSortedAndTheManagerWritesThatOrder)
{
    putList(QByteArray("b\r\nA\n\nc"));
    open();
    QStringList combo;
    // The combo's items are copied inside the callback because d is destroyed once its modal loop
    // returns.
    whenShown<TFNewTextObject>([&](TFNewTextObject& d) {
        combo = d.items();
        EXPECT_EQ(d.cmbText->currentText(), QString()) << "no item is picked for the user";
        whenShown<TFSavedTextManager>([](TFSavedTextManager& m) {
            EXPECT_EQ(listed(m.lbSavedText), (QStringList{"", "A", "b", "c"}));
            m.btnOK->click();
        });
        // This click runs the manager's modal loop; the inner timer closes it with OK before the
        // click returns, and Cancel then closes the outer dialog.
        d.btnManageText->click();
        d.btnCancel->click();
    });
    QString text;
    bool save = false;
    EXPECT_EQ(ShowNewTextDialog(window.get(), text, save), int(QDialog::Rejected));
    EXPECT_EQ(combo, (QStringList{"", "A", "b", "c"}));
    EXPECT_EQ(listBytes(), QByteArray("\r\nA\r\nb\r\nc\r\n"));
}

TEST_F(SavedTextTest, ManagerButtonsFollowTheSelection)
{
    // Edit is expected to be enabled for exactly one selected item and Delete for one or more.
    auto m = manager("one\r\ntwo\r\nthree\r\n");
    EXPECT_FALSE(m->btnEdit->isEnabled());
    EXPECT_FALSE(m->btnDelete->isEnabled());
    EXPECT_EQ(m->lbSavedText->selectionMode(), QAbstractItemView::ExtendedSelection);

    struct Step {
        const char* what;
        std::function<void()> act;
        bool edit, remove;
    };
    QListWidget* list = m->lbSavedText;
    // The steps share one manager, so each starts from the last selection. The sorted list is one,
    // three, two. Adding four puts it first and selects it, Down moves to one, and the shift-click
    // selects rows 0 to 2 (four, one, three), so the delete leaves only two.
    const Step steps[] = {
        {"click one item", [&] { clickRow(list, 0); }, true, true},
        {"ctrl-click a second", [&] { clickRow(list, 2, Qt::ControlModifier); }, false, true},
        {"ctrl-click it away", [&] { clickRow(list, 2, Qt::ControlModifier); }, true, true},
        {"ctrl-click the last away", [&] { clickRow(list, 0, Qt::ControlModifier); }, false, false},
        {"add selects the new item", [&] { typed = {QStringLiteral("four")}; m->btnAdd->click(); }, true, true},
        {"keys move the selection", [&] { QTest::keyClick(list, Qt::Key_Down); }, true, true},
        {"shift-click a range", [&] { clickRow(list, 0); clickRow(list, 2, Qt::ShiftModifier); }, false, true},
        {"delete leaves nothing selected", [&] { answers = {msg::Yes}; m->btnDelete->click(); }, false, false},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(m->btnEdit->isEnabled(), s.edit) << s.what;
        EXPECT_EQ(m->btnDelete->isEnabled(), s.remove) << s.what;
    }
    EXPECT_EQ(listed(list), QStringList{"two"}) << "four, one and three were deleted";
}

// Apple is selected before each Add. New text is inserted in sorted place and selected. Text equal
// to an item but for case selects that item without adding. Blanks-only text is added and sorts
// first. Empty text or Cancel changes nothing and Apple stays selected. No message box appears in
// any case.
TEST_F(SavedTextTest, AddPutsANewItemInOrderOrSelectsTheEqualOne)
{
    struct Case {
        const char* what;
        std::optional<QString> answer;
        QStringList items, selection;
    };
    const Case cases[] = {
        {"new item", QStringLiteral("avocado"), {"Apple", "avocado", "banana"}, {"avocado"}},
        {"equal without case", QStringLiteral("BANANA"), {"Apple", "banana"}, {"banana"}},
        {"blanks count", QStringLiteral("  "), {"  ", "Apple", "banana"}, {"  "}},
        {"empty text", QString(), {"Apple", "banana"}, {"Apple"}},
        {"cancel", std::nullopt, {"Apple", "banana"}, {"Apple"}},
    };
    for (const Case& c : cases) {
        // A fresh manager per case, so one case's additions do not carry over.
        auto m = manager("banana\r\nApple\r\n");
        clickRow(m->lbSavedText, 0);
        asked.clear();
        typed = {c.answer};
        m->btnAdd->click();
        EXPECT_EQ(listed(m->lbSavedText), c.items) << c.what;
        EXPECT_EQ(selected(m->lbSavedText), c.selection) << c.what;
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, QStringLiteral("New Text Item"));
        EXPECT_EQ(asked[0].prompt, QStringLiteral("Text:"));
        EXPECT_EQ(asked[0].start, QString());
    }
    EXPECT_TRUE(boxes.empty());
}

// Row 1 is banana after sorting, so the input box starts with banana. Text equal to any item
// without regard to case, itself included, is refused with an error box. New text is re-sorted and
// selected, and a trailing blank counts as new because nothing is trimmed. Empty text or Cancel
// changes nothing and shows no box.
TEST_F(SavedTextTest, EditRenamesTheItemWithTheFocusUnlessTheTextIsTaken)
{
    const QString taken = QStringLiteral("The text item cannot be changed because the new text is already an item in the list.");
    struct Case {
        const char* what;
        std::optional<QString> answer;
        QStringList items, selection;
        bool refused;
    };
    const QStringList unchanged{"Apple", "banana", "cherry"};
    const Case cases[] = {
        {"unchanged", QStringLiteral("banana"), unchanged, {"banana"}, true},
        {"letter case only", QStringLiteral("Banana"), unchanged, {"banana"}, true},
        {"another item's text", QStringLiteral("APPLE"), unchanged, {"banana"}, true},
        {"new text, same place", QStringLiteral("blueberry"), {"Apple", "blueberry", "cherry"}, {"blueberry"}, false},
        {"new text sorts elsewhere", QStringLiteral("Zucchini"), {"Apple", "cherry", "Zucchini"}, {"Zucchini"}, false},
        {"trailing blank makes it new", QStringLiteral("banana "), {"Apple", "banana ", "cherry"}, {"banana "}, false},
        {"empty text", QString(), unchanged, {"banana"}, false},
        {"cancel", std::nullopt, unchanged, {"banana"}, false},
    };
    for (const Case& c : cases) {
        auto m = manager("cherry\r\nbanana\r\nApple\r\n");
        clickRow(m->lbSavedText, 1);
        asked.clear();
        // Cleared per case because the number of refusal boxes is checked per case.
        boxes.clear();
        typed = {c.answer};
        m->btnEdit->click();
        EXPECT_EQ(listed(m->lbSavedText), c.items) << c.what;
        EXPECT_EQ(selected(m->lbSavedText), c.selection) << c.what;
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, QStringLiteral("Edit Text Item"));
        EXPECT_EQ(asked[0].prompt, QStringLiteral("Text:"));
        EXPECT_EQ(asked[0].start, QStringLiteral("banana"));
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0].type, msg::Type::Error);
            EXPECT_EQ(boxes[0].text, taken);
            EXPECT_EQ(boxes[0].buttons, msg::Buttons(msg::Ok));
        } else {
            EXPECT_TRUE(boxes.empty()) << c.what;
        }
    }

    // A double-click edits the item clicked.
    auto m = manager("cherry\r\nbanana\r\nApple\r\n");
    asked.clear();
    typed = {QStringLiteral("date")};
    const QPoint at = m->lbSavedText->visualItemRect(m->lbSavedText->item(2)).center();
    // The single click gives row 2, cherry, the focus; the double-click on the same point then
    // edits it, and date sorts last.
    QTest::mouseClick(m->lbSavedText->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m->lbSavedText->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].start, QStringLiteral("cherry"));
    EXPECT_EQ(listed(m->lbSavedText), (QStringList{"Apple", "banana", "date"}));
}

// The Ctrl-click adds c to the selected a. One Yes/No confirmation is asked: No keeps all three
// items, and Yes leaves only b.
TEST_F(SavedTextTest, DeleteAsksAndRemovesEverySelectedItem)
{
    for (const msg::Button answer : {msg::No, msg::Yes}) {
        auto m = manager("a\r\nb\r\nc\r\n");
        clickRow(m->lbSavedText, 0);
        clickRow(m->lbSavedText, 2, Qt::ControlModifier);
        boxes.clear();
        answers = {answer};
        m->btnDelete->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].type, msg::Type::Confirmation);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Delete selected text items?"));
        EXPECT_EQ(boxes[0].buttons, msg::Buttons(msg::Yes | msg::No));
        EXPECT_EQ(listed(m->lbSavedText), answer == msg::Yes ? QStringList{"b"} : (QStringList{"a", "b", "c"}));
    }
}

TEST_F(SavedTextTest, ManagerOkWritesTheListAndCancelWritesNothing)
{
    // CR endings and a Windows-1252 letter: any rewrite would change the bytes.
    const QByteArray original("caf\xE9\rb\rA\r");
    // After adding new and deleting row 0 (A), OK writes b, café, new in CRLF; the 0xE9 byte read
    // from the file is written back as UTF-8 C3 A9. Cancel must leave the original bytes
    // untouched.
    for (const bool ok : {false, true}) {
        putList(original);
        whenShown<TFSavedTextManager>([ok, this](TFSavedTextManager& m) {
            typed = {QStringLiteral("new")};
            m.btnAdd->click();
            clickRow(m.lbSavedText, 0);
            answers = {msg::Yes};
            m.btnDelete->click();
            (ok ? m.btnOK : m.btnCancel)->click();
        });
        // ShowSavedTextManager returns the dialog's result code.
        EXPECT_EQ(ShowSavedTextManager(nullptr), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        EXPECT_EQ(listBytes(), ok ? QByteArray("b\r\ncaf\xC3\xA9\r\nnew\r\n") : original) << ok;
    }
}

// Each row: the list on disk, what the user types and whether it is to be saved;
// the list afterwards (nullptr: byte for byte as it was) and the text object made.
TEST_F(SavedTextTest, NewTextCommandSavesNewTextAndMakesATrimmedObject)
{
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        bool save, ok;
        const char* fileAfter;
        std::optional<QString> object;
    };
    const Case cases[] = {
        {"trailing blank kept in the file, not in the object", "Apple\r\n", "Hello ", true, true, "Apple\r\nHello \r\n",
         QStringLiteral("Hello")},
        {"blanks only: not saved, empty object", "Apple\r\n", "   ", true, true, nullptr, QString()},
        {"equal but for case: nothing new written", "Apple\r\n", "aPPLE", true, true, nullptr, QStringLiteral("aPPLE")},
        {"not to be saved", "Apple\r\n", "Pear", false, true, nullptr, QStringLiteral("Pear")},
        {"saved into a file in CR endings", "b\rA\r", "c", true, true, "A\r\nb\r\nc\r\n", QStringLiteral("c")},
        {"no file yet", nullptr, " x", true, true, " x\r\n", QStringLiteral("x")},
        {"empty text makes nothing", "Apple\r\n", "", true, true, nullptr, std::nullopt},
        {"cancel makes nothing", "Apple\r\n", "Pear", true, false, nullptr, std::nullopt},
    };
    // An image is opened so that the text command can add an object.
    open(writeJpeg(QStringLiteral("a.jpg"), 200, 150));
    bool lastChoice = false; // the save choice the main window starts with
    for (const Case& c : cases) {
        QFile::remove(listFile());
        if (c.file)
            putList(c.file);
        const QByteArray before = listBytes();
        const int objects = window->objects().imageObjects().Count();
        // offered starts as the opposite of the expected value, so a callback that never ran fails
        // the check below.
        bool offered = !lastChoice;
        whenShown<TFNewTextObject>([&](TFNewTextObject& d) {
            offered = d.cbSaveText->isChecked();
            d.cmbText->setEditText(QString::fromUtf8(c.text));
            d.cbSaveText->setChecked(c.save);
            (c.ok ? d.btnOK : d.btnCancel)->click();
        });
        click("SpBtn_Text");
        EXPECT_EQ(offered, lastChoice) << c.what << ": the last choice is offered";
        // Only OK updates the remembered choice; Cancel leaves it as it was.
        if (c.ok)
            lastChoice = c.save;
        // In the CR-endings case the whole file is rewritten sorted in CRLF; entries equal but for
        // case, blanks-only text and unsaved text leave the bytes as they were.
        EXPECT_EQ(listBytes(), c.fileAfter ? QByteArray(c.fileAfter) : before) << c.what;
        if (c.object) {
            ASSERT_EQ(window->objects().imageObjects().Count(), objects + 1) << c.what;
            // The new object is the last one in the list. Its FText and the Edit_Text field both
            // hold the trimmed text, e.g. Hello for Hello with a trailing blank.
            EXPECT_EQ(static_cast<TImageText*>(window->objects().imageObjects().Items(objects))->FText, *c.object) << c.what;
            EXPECT_EQ(control<QLineEdit>("Edit_Text")->text(), *c.object) << c.what;
        } else {
            EXPECT_EQ(window->objects().imageObjects().Count(), objects) << c.what;
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SavedTextTest, ManagingFromTheNewTextDialogKeepsTheTypedTextAndSurvivesARestart)
{
    open();
    // Items added in a manager opened from the new-text dialog appear in its combo sorted without
    // regard to case, alpha before Zed, while the typed text stays in the field.
    whenShown<TFNewTextObject>([this](TFNewTextObject& d) {
        d.cmbText->setEditText(QStringLiteral("typed"));
        whenShown<TFSavedTextManager>([this](TFSavedTextManager& m) {
            typed = {QStringLiteral("Zed"), QStringLiteral("alpha")};
            m.btnAdd->click();
            m.btnAdd->click();
            m.btnOK->click();
        });
        d.btnManageText->click();
        EXPECT_EQ(d.items(), (QStringList{"alpha", "Zed"}));
        EXPECT_EQ(d.cmbText->currentText(), QStringLiteral("typed"));
        d.btnCancel->click();
    });
    QString text;
    bool save = false;
    ShowNewTextDialog(window.get(), text, save);

    // Destroying the main window and opening a new one means the second dialog's items can only
    // come from the file.
    window.reset();
    open();
    whenShown<TFNewTextObject>([](TFNewTextObject& d) {
        EXPECT_EQ(d.items(), (QStringList{"alpha", "Zed"}));
        d.btnCancel->click();
    });
    ShowNewTextDialog(window.get(), text, save);
}

TEST_F(SavedTextTest, ListThatCannotBeReadOrWrittenStopsTheCommandAndStaysWhole)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 200, 150));
    const QString readFailed = QStringLiteral("Cannot read the saved text file \"%1\": ").arg(listFile());
    const QString writeFailed = QStringLiteral("Cannot write the file \"%1\": ").arg(listFile());

    // Unreadable: the dialog never shows, no object.
    ASSERT_TRUE(QDir().mkpath(listFile()));
    // A directory at the list's path makes reading fail. The command must then show only the error
    // box, with no dialog and no object.
    withoutDialog([this] { click("SpBtn_Text"); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, msg::Type::Error);
    EXPECT_TRUE(boxes[0].text.startsWith(readFailed)) << boxes[0].text.toStdString();
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    ASSERT_TRUE(QDir().rmdir(listFile()));

    // Unwritable on OK of the new-text dialog: no object, the old list whole.
    const QByteArray original("Apple\r\n");
    putList(original);
    boxes.clear();
    {
        // While limit is alive, saving the list is expected to fail. No object is made and the old
        // bytes remain.
        FileSizeLimit limit(2);
        ASSERT_TRUE(limit.set());
        whenShown<TFNewTextObject>([](TFNewTextObject& d) {
            d.cmbText->setEditText(QStringLiteral("Pear"));
            d.cbSaveText->setChecked(true);
            d.btnOK->click();
        });
        click("SpBtn_Text");
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(writeFailed)) << boxes[0].text.toStdString();
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    EXPECT_EQ(listBytes(), original);

    // From inside the dialog: the manager's list cannot be written, then cannot be
    // read; each is reported and the dialog goes on.
    boxes.clear();
    // Inside one dialog, the manager's OK first fails to write (box 0). Then a directory at the
    // path makes the next Manage click fail to read (box 1) without showing the manager.
    // Throughout, the combo keeps Apple.
    whenShown<TFNewTextObject>([&](TFNewTextObject& d) {
        {
            FileSizeLimit limit(2);
            whenShown<TFSavedTextManager>([this](TFSavedTextManager& m) {
                typed = {QStringLiteral("Quince")};
                m.btnAdd->click();
                m.btnOK->click();
            });
            d.btnManageText->click();
        }
        // The file must be removed first so mkpath can make a directory under the same name.
        QFile::remove(listFile());
        QDir().mkpath(listFile());
        withoutDialog([&] { d.btnManageText->click(); });
        QDir().rmdir(listFile());
        // Restores the original file so the final byte comparison can pass.
        putList(original);
        EXPECT_EQ(d.items(), QStringList{"Apple"});
        d.btnCancel->click();
    });
    click("SpBtn_Text");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].text.startsWith(writeFailed)) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[1].text.startsWith(readFailed)) << boxes[1].text.toStdString();
    EXPECT_EQ(listBytes(), original);
    // Hidden files are listed too: the failed writes must leave no temporary or partial file next
    // to the list.
    EXPECT_EQ(QDir(QFileInfo(listFile()).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"SavedTextItems.txt"});
}

// Each dialog must have a fixed size and be centred within 4 pixels, measured as a Manhattan
// distance, of the main window's frame centre. Escape closes the manager and then the dialog,
// which returns Rejected.
TEST_F(SavedTextTest, DialogsAreFixedInSizeAndCentredOnTheMainWindow)
{
    open();
    window->setGeometry(100, 80, 900, 600);
    const QPoint centre = window->frameGeometry().center();
    auto check = [&](QDialog& d, const char* caption) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(caption));
        EXPECT_EQ(d.minimumSize(), d.maximumSize()) << caption;
        EXPECT_LE((d.frameGeometry().center() - centre).manhattanLength(), 4) << caption;
    };
    whenShown<TFNewTextObject>([&](TFNewTextObject& d) {
        check(d, "New Text Object");
        EXPECT_EQ(d.btnManageText->text(), QStringLiteral("Manage saved text..."));
        EXPECT_TRUE(d.cmbText->isEditable());
        EXPECT_TRUE(d.btnOK->isDefault());
        whenShown<TFSavedTextManager>([&](TFSavedTextManager& m) {
            check(m, "Saved Text Manager");
            const QStringList captions{m.btnAdd->text(), m.btnEdit->text(), m.btnDelete->text(), m.btnOK->text(), m.btnCancel->text()};
            EXPECT_EQ(captions, (QStringList{"Add...", "Edit...", "Delete...", "OK", "Cancel"}));
            QTest::keyClick(&m, Qt::Key_Escape);
        });
        d.btnManageText->click();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    QString text;
    bool save = false;
    EXPECT_EQ(ShowNewTextDialog(window.get(), text, save), int(QDialog::Rejected));
}

TEST_F(SavedTextTest, TypedTextIsTakenAsTypedNotCompletedFromASavedItem)
{
    putList("Plain 14pt label\r\n");
    open();
    // The keys include a prefix of the saved item and the item in another case. The accepted text
    // must equal exactly what was typed, and the file stays unchanged.
    for (const char* keys : {"PLAIN 14PT LABEL", "pl", "Plain 14pt", "Plain 14pt label"}) {
        bool acceptedAtOnce = false;
        whenShown<TFNewTextObject>([&](TFNewTextObject& d) {
            // Completion follows the keys of the focused field of the active window.
            QApplication::setActiveWindow(&d);
            QLineEdit* field = d.cmbText->lineEdit();
            field->setFocus();
            if (!field->hasFocus()) {
                ADD_FAILURE() << "the field has no focus";
                d.reject();
                return;
            }
            QTest::keyClicks(field, QString::fromUtf8(keys));
            QTest::keyClick(field, Qt::Key_Return);
            // Return is expected to accept at once and hide the dialog; otherwise OK is clicked so
            // the loop still ends and the failure is reported.
            acceptedAtOnce = !d.isVisible();
            if (!acceptedAtOnce)
                d.btnOK->click();
        });
        QString text;
        bool save = false;
        EXPECT_EQ(ShowNewTextDialog(window.get(), text, save), int(QDialog::Accepted)) << keys;
        EXPECT_EQ(text, QString::fromUtf8(keys));
        EXPECT_TRUE(acceptedAtOnce) << keys << ": Enter is OK";
    }
    EXPECT_EQ(listBytes(), QByteArray("Plain 14pt label\r\n"));
}

TEST_F(SavedTextTest, LongItemsAreNeverCut)
{
    // Past the 32,767 characters a line edit holds unless told otherwise.
    const QString longItem = QString(40000, u'x') + QStringLiteral("end");
    const QByteArray file = "b\r\n" + longItem.toUtf8() + "\r\n";

    // Edit through the real input box, confirmed unchanged: the item equals itself.
    msg::setInputScript({});
    {
        auto m = manager(file);
        clickRow(m->lbSavedText, 1);
        // Matching QDialog catches the input box whatever its subclass.
        whenShown<QDialog>([](QDialog& box) { box.accept(); });
        m->btnEdit->click();
        EXPECT_EQ(listed(m->lbSavedText), (QStringList{"b", longItem}));
        ASSERT_EQ(boxes.size(), 1u) << "refused as already in the list";
        EXPECT_EQ(boxes[0].type, msg::Type::Error);
    }

    // Picked in the new-text dialog: the object gets it whole and no cut copy is saved.
    putList(file);
    open(writeJpeg(QStringLiteral("a.jpg"), 200, 150));
    whenShown<TFNewTextObject>([](TFNewTextObject& d) {
        // Two Down keys move the combo to the long item, second in sorted order after b.
        QTest::keyClick(d.cmbText, Qt::Key_Down);
        QTest::keyClick(d.cmbText, Qt::Key_Down);
        d.cbSaveText->setChecked(true);
        d.btnOK->click();
    });
    click("SpBtn_Text");
    ASSERT_EQ(window->objects().imageObjects().Count(), 1);
    EXPECT_EQ(static_cast<TImageText*>(window->objects().imageObjects().Items(0))->FText, longItem);
    // Saving the picked item finds it already listed, so the file stays byte for byte the same and
    // no cut copy is added.
    EXPECT_EQ(listBytes(), file);
}
