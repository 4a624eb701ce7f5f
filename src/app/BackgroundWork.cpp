/*
 * Runs one piece of work on a worker thread and reports its end through the receiver's event loop.
 * Each Start bumps a generation count, so a report from stopped or replaced work is dropped, and
 * Stop joins the thread before a new one starts.
 */
#include "app/BackgroundWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

namespace {
// A function-local static that each Start copies into its worker, so a later change only affects
// later starts.
std::function<void(const PictureIO::Progress&)>& Gate()
{
    static std::function<void(const PictureIO::Progress&)> gate;
    return gate;
}
} // namespace

void SetBackgroundWorkGate(std::function<void(const PictureIO::Progress& progress)> gate) { Gate() = std::move(gate); }

void BackgroundWork::Start(Work work, QObject* receiver, Finished finished)
{
    // Joins any earlier thread first: assigning over a joinable std::thread would terminate the
    // program.
    Stop();
    m_stop = false;
    m_permille = 0;
    m_running = true;
    const unsigned generation = ++m_generation;
    m_thread = std::thread([this, work = std::move(work), receiver, finished = std::move(finished), generation,
                            gate = Gate()] {
        std::exception_ptr failure;
        try {
            const PictureIO::Progress progress{&m_stop, &m_permille};
            if (gate)
                gate(progress);
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        // Dropped by Qt when the receiver is gone; dropped by us when stopped or replaced.
        QMetaObject::invokeMethod(
            receiver,
            [this, finished, failure, generation] {
                // A mismatched generation or a cleared m_running means the report belongs to work
                // already stopped or replaced.
                if (generation != m_generation || !m_running)
                    return;
                // Posting this report is the worker's last step, so the join only waits for the
                // thread to end.
                if (m_thread.joinable())
                    m_thread.join();
                m_running = false;
                finished(failure);
            },
            Qt::QueuedConnection);
    });
}

void BackgroundWork::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
}

void BackgroundWork::WaitUntilDone()
{
    while (m_running)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}
