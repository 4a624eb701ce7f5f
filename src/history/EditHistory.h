#pragma once
// Undo and redo of the edits made since the last save. Each part of the window calls a
// Record function after each edit; the history compares the window's state with
// the one it kept after the previous step and pushes what changed as one step of a
// QUndoStack. Steps keep states (object records shared while unchanged) and, for a
// turn, the angle; only a crop keeps pictures: the one it replaced and its small result.
#include "history/EditState.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>

#include <functional>
#include <initializer_list>

class QAbstractSlider;
class QAction;
class QMenu;
class QUndoStack;

class EditHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int StepLimit = 100;
    static constexpr int BurstMs = 1000; // slider changes by key closer than this are one step

    struct Host {
        // The window's state now; earlier lends the records of unchanged objects.
        std::function<EditState(const EditState& earlier)> capture;
        // Puts the window into a state; pictureChanged: the working picture was replaced.
        std::function<void(const EditState&, bool pictureChanged)> restore;
        std::function<QImage&()> picture; // the working picture
        std::function<void(const std::function<void()>&)> guard; // runs a menu command, showing its error
    };

    EditHistory(Host host, QObject* parent);
    ~EditHistory() override;

    // Edit > Undo and Edit > Redo, put in front of the menu's first command.
    void Install(QMenu* edit);
    // A press or release of these sliders ends a slider step; a drag is one step.
    void WatchSliders(std::initializer_list<QAbstractSlider*> sliders);

    // verb: the step's name, %1 standing for the kind of the object concerned ("New %1").
    void Record(const QString& verb);
    void RecordFrame();                            // a press and release of the frame: Move or Resize
    void RecordProperty(const QObject* control);   // one control of the panel on the selected object
    void RecordAdjustment();                       // slider positions
    void RecordTurn(int angle);                    // the working picture was turned by angle degrees
    void RecordCrop(const QImage& before);         // the working picture was cropped from before
    void NoteSelection();                          // a new selection is no step, but is restored by one

    // Starts again from the window's present state with nothing to undo (after a save,
    // a load, or dropped objects).
    void Restart();
    // Restarts when it goes out of scope, also when a save fails half-way.
    struct RestartAtExit {
        EditHistory* history;
        ~RestartAtExit();
    };
    [[nodiscard]] RestartAtExit RestartAfter() { return {this}; }

    QUndoStack& stack() const { return *m_stack; }
    bool canUndo() const;
    bool canRedo() const;
    void Undo();
    void Redo();

Q_SIGNALS:
    void changed(); // a step recorded, undone or redone

private:
    friend class EditStep;
    struct MergeKey {
        int kind = 0; // 0: never merges, 1: a panel control, 2: a slider
        const void* control = nullptr;
        int index = -1; // the object, or the slider
        bool operator==(const MergeKey&) const = default;
    };
    struct PictureChange {
        int angle = 0;         // a turn, undone by the opposite turn
        QImage before, after;  // a crop; null when none
    };
    void Push(const QString& text, EditState now, MergeKey key, bool mayMerge, PictureChange picture);
    void Apply(const EditState& state, bool pictureChanged);

    Host m_host;
    QUndoStack* m_stack = nullptr;
    EditState m_baseline; // the window's state after the last step
    bool m_restoring = false;
    bool m_mergeClosed = true;
    bool m_sliderHeld = false;
    QElapsedTimer m_lastAdjustment;
};
