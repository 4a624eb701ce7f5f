#pragma once
// One piece of long work on a thread of its own, followed and stopped from the
// window's thread, which hears of its end through its event loop.
#include "platform/PictureIO.h"

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

// Tests hold background work at its start with this (it runs on the worker thread
// before the work, and should return once progress.stop is set).
void SetBackgroundWorkGate(std::function<void(const PictureIO::Progress& progress)> gate);

class BackgroundWork {
public:
    using Work = std::function<void(const PictureIO::Progress&)>;
    using Finished = std::function<void(std::exception_ptr failure)>;

    BackgroundWork() = default;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;
    ~BackgroundWork() { Stop(); } // never leaves a thread behind that writes into what is gone

    // Runs work on its own thread; finished then runs on receiver's thread with what
    // the work threw (null when it ended well), unless Stop came first. One at a time.
    void Start(Work work, QObject* receiver, Finished finished);
    // From Start until finished has run or Stop has returned.
    bool Running() const { return m_running; }
    // Asks the work to stop and waits for its thread; finished is not called.
    void Stop();
    // Runs the event loop, user input held back, until the work has finished.
    void WaitUntilDone();
    int Permille() const { return m_permille.load(std::memory_order_relaxed); }
    void ClearProgress() { m_permille = 0; } // for work on the window's thread before a start

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_permille{0};
    bool m_running = false;
    unsigned m_generation = 0; // a stopped work's late report is recognised and dropped
};
