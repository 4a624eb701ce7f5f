/*
 * Shows message boxes and text prompts as Qt dialogs unless a script function has been installed,
 * in which case show and input pass the request to it and return its answer with no dialog. The
 * scripts are function-local statics, so setScript and setInputScript affect every later call, and
 * an empty function brings the dialogs back.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <limits>

namespace msg {
namespace {

Script& script()
{
    static Script s;
    return s;
}

InputScript& inputScript()
{
    static InputScript s;
    return s;
}

QMessageBox::Icon iconOf(Type type)
{
    switch (type) {
    case Type::Warning: return QMessageBox::Warning;
    case Type::Error: return QMessageBox::Critical;
    case Type::Information: return QMessageBox::Information;
    case Type::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString captionOf(Type type)
{
    switch (type) {
    case Type::Warning: return QStringLiteral("Warning");
    case Type::Error: return QStringLiteral("Error");
    case Type::Information: return QStringLiteral("Information");
    case Type::Confirmation: return QStringLiteral("Confirm");
    }
    return {};
}

} // namespace

void setScript(Script s) { script() = std::move(s); }
void setInputScript(InputScript s) { inputScript() = std::move(s); }

Button show(Type type, const QString& text, Buttons buttons)
{
    const Record record{type, captionOf(type), text, buttons};
    if (script())
        return script()(record);

    QMessageBox box(iconOf(type), record.caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    struct Map { Button ours; QMessageBox::StandardButton qt; };
    const Map map[] = {{Yes, QMessageBox::Yes}, {No, QMessageBox::No},
                       {Ok, QMessageBox::Ok}, {Cancel, QMessageBox::Cancel}};
    // Only the buttons whose flags are set are added, always in the order Yes, No, Ok, Cancel.
    for (const Map& m : map)
        if (buttons & m.ours)
            box.addButton(m.qt);
    box.exec();
    // A box closed without one of its buttons gives NoButton, which no map entry matches.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Map& m : map)
        if (clicked == m.qt)
            return m.ours;
    // Closed without a choice, the box counts as Cancel when Cancel was offered or No was not; it
    // is No only when No was offered without Cancel, as in Yes and No.
    return (buttons & Cancel) || !(buttons & No) ? Cancel : No;
}

// text is the field's starting value and is overwritten only when the dialog is accepted; on
// cancel it stays as given and false is returned.
bool input(const QString& caption, const QString& prompt, QString& text)
{
    if (inputScript())
        return inputScript()(caption, prompt, text);
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    // A line edit cuts its text at 32,767 characters unless told otherwise; a text
    // given here must come back whole.
    if (auto* field = box.findChild<QLineEdit*>())
        field->setMaxLength(std::numeric_limits<int>::max());
    box.setTextValue(text);
    if (box.exec() != QDialog::Accepted)
        return false;
    text = box.textValue();
    return true;
}

} // namespace msg
