#pragma once
// Drives the real main window on the offscreen platform: controls are found by
// their object names, message boxes and file dialogs are answered by script.
#include "TestPictures.h"
#include "adjust/AdjustmentPanel.h"
#include "app/Document.h"
#include "app/ObjectDefaults.h"
#include "objects/ObjectEditor.h"
#include "app/Lumacet_Main.h"
#include "platform/LayeredView.h"
#include "platform/ColorBox.h"
#include "platform/MessageBox.h"
#include "platform/PictureIO.h"
#include "platform/LumacetError.h"
#include "platform/Registry.h"
#include "recovery/RecoveryRecorder.h"
#include "text/NewTextObject.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A left-button mouse event at a point of the view, as the hand gives it.
inline void mouse(QWidget* view, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, held, modifiers);
    QApplication::sendEvent(view, &event);
}

// Press, a move halfway, a move to the end, release.
inline void drag(QWidget* view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(view, QEvent::MouseButtonPress, from, modifiers);
    mouse(view, QEvent::MouseMove, (from + to) / 2, modifiers);
    mouse(view, QEvent::MouseMove, to, modifiers);
    mouse(view, QEvent::MouseButtonRelease, to, modifiers);
}

// Picks a colour in a colour box as the user would, through the custom entry's dialog.
inline void pickColor(ColorBox* box, TColor color)
{
    ColorBox::setColorDialog([color](TColor, TColor& chosen) {
        chosen = color;
        return true;
    });
    box->setCurrentIndex(0);
    Q_EMIT box->activated(0);
    ColorBox::setColorDialog({});
}

class MainWindowTest : public testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TfrmLumacet_Main> window;
    std::vector<msg::Record> boxes;   // every message box shown, in order
    std::deque<msg::Button> answers;  // answers to give; when empty: OK, else Cancel, else No

    void SetUp() override
    {
        msg::setScript([this](const msg::Record& r) {
            boxes.push_back(r);
            if (!answers.empty()) {
                const msg::Button b = answers.front();
                answers.pop_front();
                return b;
            }
            return (r.buttons & msg::Ok) ? msg::Ok : (r.buttons & msg::Cancel) ? msg::Cancel : msg::No;
        });
    }

    void TearDown() override
    {
        if (window) {
            // Leave without questions: pending changes are dropped.
            msg::setScript([](const msg::Record&) { return msg::No; });
            window.reset();
        }
        msg::setScript({});
        SetFileDialogScript({});
        SetNewTextDialogScript({});
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes a JPEG test picture and returns its path.
    QString writeJpeg(const QString& name, int width = 64, int height = 48)
    {
        const QString p = path(name);
        PictureIO::saveJpeg(p, testpics::gradient(width, height));
        return p;
    }

    // The window's tests see the editor as a user who once chose Actual Size (at the
    // first start a picture larger than the view opens at Fit to Window). A test of
    // the first start sets this to false before it opens.
    bool userChoseActualSize = true;

    TfrmLumacet_Main& open(const QString& file = QString())
    {
        if (userChoseActualSize && !QFileInfo::exists(Registry::filePath())) {
            try {
                Registry registry;
                registry.OpenKey(QStringLiteral("\\Software\\Tamsel\\Lumacet\\Notes\\AppWindow"), true);
                registry.WriteBool(QStringLiteral("FitToWindow"), false);
                registry.Flush();
            } catch (const LumacetError&) {
                // A test that made the settings unwritable starts with no choice stored.
            }
        }
        QStringList args{QStringLiteral("Lumacet")};
        if (!file.isEmpty())
            args << file;
        window = std::make_unique<TfrmLumacet_Main>(args);
        window->show();
        QApplication::processEvents();
        // The file is described for recovery on a worker; its question, if any, follows.
        if (auto* recorder = window->findChild<RecoveryRecorder*>()) {
            recorder->WaitUntilDescribed();
            QApplication::processEvents();
        }
        return *window;
    }

    template <class T = QWidget>
    T* control(const char* name) const
    {
        T* w = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
        if (!w) // gtest reports the exception as this test's failure
            throw std::runtime_error(std::string("no control named ") + name);
        return w;
    }

    void click(const char* name) { control<QAbstractButton>(name)->click(); }
    QAction* menuAction(const char* name) const
    {
        QAction* a = window ? window->findChild<QAction*>(QLatin1String(name)) : nullptr;
        if (!a)
            throw std::runtime_error(std::string("no menu item ") + name);
        return a;
    }
    // Picks a menu item as the user would, and lets what it started show.
    void menu(const char* name)
    {
        menuAction(name)->trigger();
        QApplication::processEvents();
    }

    // The tab of the properties panel that is showing, by object name ("" for none).
    QString visibleTab() const;

    bool applyEnabled() const { return control<QWidget>("btnApply")->isEnabled(); }

    QStringList boxTexts() const
    {
        QStringList out;
        for (const msg::Record& r : boxes)
            out << r.text;
        return out;
    }
};

#include <QTabWidget>

inline QString MainWindowTest::visibleTab() const
{
    auto* pages = control<QTabWidget>("PageControl1");
    QString shown;
    int count = 0;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i)) {
            shown = pages->widget(i)->objectName();
            ++count;
        }
    EXPECT_LE(count, 1) << "more than one property tab shows";
    return count == 1 && pages->isVisible() ? shown : QString();
}
