/*
 * Turns the window's edits into QUndoStack steps. Each Record function takes the window's state
 * through the Host, compares it with m_baseline and pushes an EditStep holding both states; the
 * new state then becomes the baseline. Panel and slider steps carry a MergeKey, so that repeated
 * changes of one control or slider fold into a single step. Undo and redo go through Apply, which
 * sets m_restoring so that Record calls made while the window is put back are ignored, and then
 * takes the baseline again.
 */
#include "history/EditHistory.h"

#include "adjust/RotateCrop.h"

#include <QAbstractSlider>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QUndoCommand>
#include <QUndoStack>

namespace {
// The object a step is about: a new one, else the one selected before, else after.
QString KindConcerned(const EditState& before, const EditState& after)
{
    // A step that adds an object names it: with 2 items before and 3 after with item 2 selected,
    // the kind of after.items[2] is used.
    const EditState::Item* item = nullptr;
    if (after.items.size() > before.items.size() && after.selected >= 0)
        item = &after.items[after.selected];
    else if (before.selected >= 0 && before.selected < int(before.items.size()))
        item = &before.items[before.selected];
    else if (after.selected >= 0 && after.selected < int(after.items.size()))
        item = &after.items[after.selected];
    return item ? item->object->FKindName : QStringLiteral("Object");
}

bool OnlySelectionDiffers(const EditState& a, const EditState& b)
{
    // Requires a different selection; an unchanged selection with everything else equal is caught
    // by SameState instead.
    return a.selected != b.selected && SameObjects(a, b) && a.sliders == b.sliders && a.counter == b.counter
        && a.apply == b.apply && a.adjustmentUnsaved == b.adjustmentUnsaved;
}

// Indexed by the slider number 0 to 2 that RecordAdjustment works out.
const char* const SliderNames[] = {"Brightness", "Contrast", "Saturation"};
} // namespace

class EditStep : public QUndoCommand {
public:
    EditStep(EditHistory& history, const QString& text, EditState before, EditState after,
             EditHistory::MergeKey key, bool mayMerge, EditHistory::PictureChange picture)
        : QUndoCommand(text), m_history(history), m_before(std::move(before)), m_after(std::move(after)),
          m_key(key), m_mayMerge(mayMerge), m_picture(std::move(picture))
    {
    }

    // QUndoStack calls mergeWith only between neighbouring commands with the same id other than
    // -1, so every mergeable step shares id 1 and mergeWith compares the keys itself.
    int id() const override { return m_key.kind == 0 ? -1 : 1; }

    // Only the newer step's m_mayMerge counts. The merged step keeps its own before state and
    // takes the newer after state; its picture change stays its own, since panel and slider steps
    // are pushed with none.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const EditStep*>(other);
        if (!next->m_mayMerge || next->m_key != m_key)
            return false;
        m_after = next->m_after;
        // A value changed and changed back is no step at all.
        setObsolete(SameState(m_before, m_after));
        return true;
    }

    void undo() override
    {
        // The picture is put back first, so that restore is told whether the working picture was
        // replaced.
        const bool changed = turnOrCrop(true);
        m_history.Apply(m_before, changed);
    }

    void redo() override
    {
        // QUndoStack::push calls redo at once; that first call must not apply the state a second
        // time.
        if (m_firstRedo) { // pushed after the edit was made: it is done already
            m_firstRedo = false;
            return;
        }
        const bool changed = turnOrCrop(false);
        m_history.Apply(m_after, changed);
    }

private:
    bool turnOrCrop(bool back)
    {
        QImage& picture = m_history.m_host.picture();
        if (m_picture.angle != 0) {
            // Turns a copy and then moves it in, so the working picture is only replaced once the
            // turn has succeeded.
            QImage turned = picture;
            RotatePicture(turned, back ? -m_picture.angle : m_picture.angle);
            picture = std::move(turned);
            return true;
        }
        // A crop stores both pictures, so undo and redo simply swap them in.
        if (!m_picture.before.isNull() || !m_picture.after.isNull()) {
            picture = back ? m_picture.before : m_picture.after;
            return true;
        }
        return false;
    }

    EditHistory& m_history;
    EditState m_before, m_after;
    EditHistory::MergeKey m_key;
    bool m_mayMerge;
    EditHistory::PictureChange m_picture;
    bool m_firstRedo = true;
};

EditHistory::EditHistory(Host host, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_stack(new QUndoStack(this))
{
    m_stack->setObjectName(QStringLiteral("EditHistory"));
    // QUndoStack accepts an undo limit only while it is empty, which is the case here in the
    // constructor.
    m_stack->setUndoLimit(StepLimit);
    // Started here so that elapsed() is valid for the first RecordAdjustment.
    m_lastAdjustment.start();
}

EditHistory::~EditHistory() = default;

void EditHistory::Install(QMenu* edit)
{
    auto* undo = new QAction(QStringLiteral("Undo"), parent());
    auto* redo = new QAction(QStringLiteral("Redo"), parent());
    undo->setObjectName(QStringLiteral("mnuUndo"));
    redo->setObjectName(QStringLiteral("mnuRedo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* a : {undo, redo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(false);
    }
    // value(0) gives null for an empty menu; insertActions then appends, and no separator is
    // added.
    QAction* first = edit->actions().value(0);
    edit->insertActions(first, {undo, redo});
    if (first)
        edit->insertSeparator(first);
    connect(undo, &QAction::triggered, this, [this] { m_host.guard([this] { Undo(); }); });
    connect(redo, &QAction::triggered, this, [this] { m_host.guard([this] { Redo(); }); });
    // The commands stay disabled until the stack has something to undo or redo.
    connect(m_stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(m_stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(m_stack, &QUndoStack::undoTextChanged, undo, [undo](const QString& text) {
        undo->setText(text.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + text);
    });
    connect(m_stack, &QUndoStack::redoTextChanged, redo, [redo](const QString& text) {
        redo->setText(text.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + text);
    });
}

void EditHistory::WatchSliders(std::initializer_list<QAbstractSlider*> sliders)
{
    for (QAbstractSlider* slider : sliders) {
        connect(slider, &QAbstractSlider::sliderPressed, this, [this] {
            // A press always starts a new step, and every change during the drag counts as part of
            // a burst.
            m_sliderHeld = true;
            m_mergeClosed = true;
        });
        // The drag's last position may still be on its way: it joins the drag's step.
        connect(slider, &QAbstractSlider::sliderReleased, this, [this] {
            m_sliderHeld = false;
            // Restarting the timer lets a value that arrives within BurstMs after the release
            // still merge.
            m_lastAdjustment.start();
        });
    }
}

void EditHistory::Push(const QString& text, EditState now, MergeKey key, bool mayMerge, PictureChange picture)
{
    // The step's before state is the old baseline. Merging is refused after an undo, a redo, a
    // restart or a slider press, since each of these sets m_mergeClosed.
    auto step = std::make_unique<EditStep>(*this, text, std::move(m_baseline), now, key, mayMerge && !m_mergeClosed,
                                           std::move(picture));
    m_baseline = std::move(now);
    m_mergeClosed = false;
    // push may merge the step into the previous one and delete it; the baseline has already been
    // moved on.
    m_stack->push(step.release()); // the stack owns its steps
    Q_EMIT changed();
}

void EditHistory::Record(const QString& verb)
{
    // Changes made while Apply restores a state are not edits.
    if (m_restoring)
        return;
    EditState now = m_host.capture(m_baseline);
    // No step is pushed, but the baseline keeps the new selection and panel, so that the next
    // step's before state puts them back.
    if (SameState(m_baseline, now) || OnlySelectionDiffers(m_baseline, now)) {
        m_baseline.selected = now.selected;
        m_baseline.panel = now.panel;
        return;
    }
    const QString text = verb.arg(KindConcerned(m_baseline, now));
    Push(text, std::move(now), {}, false, {});
}

void EditHistory::RecordFrame()
{
    if (m_restoring)
        return;
    const EditState now = m_host.capture(m_baseline);
    const int i = now.selected;
    // The indexes are checked against both lists. An item going from 100x50 to 120x50 gives
    // "Resize"; one that keeps its size but moves gives "Move".
    const bool resized = i >= 0 && i < int(now.items.size()) && i < int(m_baseline.items.size())
        && now.items[i].location.size() != m_baseline.items[i].location.size();
    Record(resized ? QStringLiteral("Resize %1") : QStringLiteral("Move %1"));
}

void EditHistory::RecordProperty(const QObject* control)
{
    if (m_restoring)
        return;
    EditState now = m_host.capture(m_baseline);
    if (SameState(now, m_baseline)) {
        // The panel alone changed (the values for the next new object): no step, but
        // the next step puts these values back.
        m_baseline.panel = now.panel;
        return;
    }
    // Only a change of the selected object's fields is a panel step; the panel also
    // reports the values a new selection or a new object loads into it.
    if (now.selected < 0 || now.selected != m_baseline.selected || now.items.size() != m_baseline.items.size())
        return;
    const QString text = QStringLiteral("Change %1").arg(KindConcerned(m_baseline, now));
    const int index = now.selected;
    // Successive changes of the same control on the same object merge into one step.
    Push(text, std::move(now), {1, control, index}, true, {});
}

void EditHistory::RecordAdjustment()
{
    if (m_restoring)
        return;
    EditState now = m_host.capture(m_baseline);
    if (SameState(now, m_baseline))
        return;
    int slider = 0;
    // Finds the first slider that changed: if only saturation moved, the loop stops at 2.
    while (slider < 2 && now.sliders[slider] == m_baseline.sliders[slider])
        ++slider;
    // A step joins the previous one while a slider is held, or when it comes less than 1000 ms
    // after the previous change, as key presses do.
    const bool burst = m_sliderHeld || m_lastAdjustment.elapsed() < BurstMs;
    m_lastAdjustment.start();
    Push(QStringLiteral("%1 Change").arg(QLatin1String(SliderNames[slider])), std::move(now), {2, nullptr, slider},
         burst, {});
}

void EditHistory::RecordTurn(int angle)
{
    if (m_restoring)
        return;
    // Only an angle of 90 is named Rotate Left; any other angle is named Rotate Right.
    Push(angle == 90 ? QStringLiteral("Rotate Left") : QStringLiteral("Rotate Right"), m_host.capture(m_baseline), {},
         false, {angle, {}, {}});
}

void EditHistory::RecordCrop(const QImage& before)
{
    if (m_restoring)
        return;
    const QImage& after = m_host.picture();
    // The same cacheKey means the host still holds the very image it held before the crop.
    if (after.cacheKey() == before.cacheKey())
        return; // the crop changed nothing
    Push(QStringLiteral("Crop"), m_host.capture(m_baseline), {}, false, {0, before, after});
}

void EditHistory::NoteSelection()
{
    if (m_restoring)
        return;
    EditState now = m_host.capture(m_baseline);
    if (SameState(m_baseline, now) || OnlySelectionDiffers(m_baseline, now)) {
        m_baseline.selected = now.selected;
        m_baseline.panel = now.panel;
    }
}

void EditHistory::Restart()
{
    // The baseline is taken with an empty earlier state, so no records of old steps are lent to
    // it.
    m_stack->clear();
    m_baseline = m_host.capture(EditState{});
    m_mergeClosed = true;
}

EditHistory::RestartAtExit::~RestartAtExit()
{
    // A destructor must not throw, so a failed capture leaves an empty baseline.
    try {
        history->Restart();
    } catch (...) {
        // Out of memory while taking the state: the steps are gone, the next edit starts afresh.
        history->m_baseline = EditState{};
    }
}

bool EditHistory::canUndo() const { return m_stack->canUndo(); }
bool EditHistory::canRedo() const { return m_stack->canRedo(); }

void EditHistory::Undo()
{
    m_mergeClosed = true;
    m_stack->undo();
    Q_EMIT changed();
}

void EditHistory::Redo()
{
    m_mergeClosed = true;
    m_stack->redo();
    Q_EMIT changed();
}

void EditHistory::Apply(const EditState& state, bool pictureChanged)
{
    m_restoring = true;
    // m_restoring is cleared before the error is passed on; otherwise every later Record call
    // would be ignored.
    try {
        m_host.restore(state, pictureChanged);
    } catch (...) {
        m_restoring = false;
        throw;
    }
    m_restoring = false;
    // Taken afresh: the restored objects are new ones, and what the window now holds is
    // what the next step starts from.
    m_baseline = m_host.capture(state);
}
