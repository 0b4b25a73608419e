#include "platform/scaninput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>

#include <optional>

namespace {

// With Num Lock off, the keypad's digit keys send the key printed below the digit.
std::optional<QChar> keypadDigit(const QKeyEvent &key)
{
    if (!(key.modifiers() & Qt::KeypadModifier))
        return std::nullopt;
    switch (key.key()) {
    case Qt::Key_Insert: return u'0';
    case Qt::Key_End: return u'1';
    case Qt::Key_Down: return u'2';
    case Qt::Key_PageDown: return u'3';
    case Qt::Key_Left: return u'4';
    case Qt::Key_Clear: return u'5';
    case Qt::Key_Right: return u'6';
    case Qt::Key_Home: return u'7';
    case Qt::Key_Up: return u'8';
    case Qt::Key_PageUp: return u'9';
    default: return std::nullopt;
    }
}

// Caps Lock turns a letter's case round, also against the Shift a scanner types a capital with.
QString withCaseOfShift(const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (text.size() != 1 || !text.front().isLetter())
        return text;
    const QChar letter = text.front();
    return QString(modifiers & Qt::ShiftModifier ? letter.toUpper() : letter.toLower());
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ScanKey ScanKey::of(const QKeyEvent &event)
{
    if (const std::optional<QChar> digit = keypadDigit(event))
        return {Qt::Key_0 + digit->digitValue(), event.modifiers(), QString(*digit)};
    return {event.key(), event.modifiers(), withCaseOfShift(event.text(), event.modifiers())};
}

bool ScanKey::typesCodeCharacter() const
{
    constexpr Qt::KeyboardModifiers commandModifiers =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !text.isEmpty() && text.front().isPrint() && !text.front().isSpace() &&
           !(modifiers & commandModifiers);
}

bool ScanKey::endsCode() const
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || isEnter(key) || text == u"\r" ||
           text == u"\n";
}

void ScanKey::sendTo(QObject *receiver) const
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(receiver, &event);
}

ScanInput::ScanInput(QWidget *window, QLineEdit *field, qsizetype shortestCode,
                     std::function<void()> lookUpNow)
    : QObject(window), window_(window), field_(field), shortestCode_(shortestCode),
      lookUpNow_(std::move(lookUpNow))
{
    field_->installEventFilter(this);
    window_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, &ScanInput::codeChanged);
    connect(field_, &QLineEdit::selectionChanged, this, &ScanInput::codeChanged);
}

ScanInput::~ScanInput() = default;

bool ScanInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field_)
        return fieldEvent(*event);
    if (watched == window_) {
        if (event->type() == QEvent::Show)
            takeOnButtons();
        return false;
    }
    auto *button = qobject_cast<QAbstractButton *>(watched); // none while it is being destroyed
    return button && buttonEvent(button, *event);
}

// A button new since the last showing is taken on at the next.
void ScanInput::takeOnButtons()
{
    for (QAbstractButton *button : window_->findChildren<QAbstractButton *>()) {
        if (buttons_.contains(button))
            continue;
        buttons_.append(button);
        button->installEventFilter(this);
    }
}

bool ScanInput::fieldEvent(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::FocusOut: keepSelection(); return false;
    case QEvent::FocusIn: restoreSelection(); return false;
    case QEvent::KeyPress:
        if (delivering_)
            return false; // a key this input types
        arrive(ScanKey::of(static_cast<const QKeyEvent &>(event)));
        return true;
    default: return false;
    }
}

// A button clicks where Qt's own button would: on the release of the mouse or of Space over a
// button held down. The press stays Qt's, so the button looks pressed as usual.
bool ScanInput::buttonEvent(QAbstractButton *button, const QEvent &event)
{
    switch (event.type()) {
    case QEvent::KeyPress: return keyOnButton(button, static_cast<const QKeyEvent &>(event));
    case QEvent::KeyRelease: {
        const auto &key = static_cast<const QKeyEvent &>(event);
        if (key.key() != Qt::Key_Space || key.isAutoRepeat() || !button->isDown())
            return false;
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto &mouse = static_cast<const QMouseEvent &>(event);
        if (mouse.button() != Qt::LeftButton || !button->isDown() ||
            !button->rect().contains(mouse.position().toPoint()))
            return false;
        break;
    }
    default: return false;
    }
    button->setDown(false);
    command(button);
    return true;
}

// Enter presses a focused push button, as Space does; a character goes on to the code field.
bool ScanInput::keyOnButton(QAbstractButton *button, const QKeyEvent &event)
{
    if (isEnter(event.key()) && qobject_cast<QPushButton *>(button)) {
        command(button);
        return true;
    }
    const ScanKey key = ScanKey::of(event);
    if (!key.typesCodeCharacter() || !field_->isEnabled())
        return false;
    focusField();
    arrive(key);
    return true;
}

void ScanInput::arrive(const ScanKey &key)
{
    if (state_ == State::Collecting && waiting_.isEmpty())
        typeIntoField(key);
    else
        wait(key);
}

// A click with nothing before it acts at once, as the handlers' callers expect of a click.
void ScanInput::command(QAbstractButton *button)
{
    wait(Click(button));
    if (state_ == State::Collecting)
        takeWaitingInput();
}

void ScanInput::wait(const Input &input)
{
    waiting_.append(input);
    showWhetherInputWaits();
}

// What waits goes on in its order while the field collects; a terminator or a click behind a code
// ends the code, and the rest waits again until the code has left.
void ScanInput::takeWaitingInput()
{
    takingScheduled_ = false;
    if (taking_)
        return; // the loop below goes on once the handler it runs has ended
    const QScopedValueRollback taking(taking_, true);
    while (state_ == State::Collecting && !waiting_.isEmpty()) {
        if (const Click *click = std::get_if<Click>(&waiting_.front())) {
            if (codeWaitsForLookup()) {
                endCode();
                continue;
            }
            const Click button = *click;
            waiting_.removeFirst();
            clickNow(button);
        } else {
            typeIntoField(std::get<ScanKey>(waiting_.takeFirst()));
        }
    }
    showWhetherInputWaits();
}

// Once the handler that let the input go on has ended: the keys must not land in the field while
// the lookup that emptied it, or the report of its error, is still running.
void ScanInput::takeWaitingInputLater()
{
    if (takingScheduled_)
        return;
    takingScheduled_ = true;
    QMetaObject::invokeMethod(this, &ScanInput::takeWaitingInput, Qt::QueuedConnection);
}

void ScanInput::typeIntoField(const ScanKey &key)
{
    if (!field_->isEnabled())
        return; // keys for a window that has gone meanwhile are lost, as on a disabled field
    restoreSelection();
    if (key.endsCode() && !field_->text().isEmpty()) {
        endCode();
        return;
    }
    const QScopedValueRollback delivering(delivering_, true);
    key.sendTo(field_);
}

void ScanInput::clickNow(QAbstractButton *button)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return; // its window has gone meanwhile
    button->click();
    focusField();
}

// A code kept for the next code to replace is not ended again; one too short to be looked up is
// kept so; any other is looked up now.
void ScanInput::endCode()
{
    if (codeKeptForNextScan())
        return;
    if (field_->text().size() < shortestCode_) {
        field_->selectAll();
        return;
    }
    state_ = State::CodeEnded;
    showWhetherInputWaits();
    lookUpNow_();
    if (codeState() == State::CodeEnded)
        field_->selectAll(); // not looked up: kept, so that nothing waits behind it for good
}

// The field's code has left it once the field is empty or wholly selected: emptied by a lookup
// that charged it or found no record, selected by one that failed.
void ScanInput::codeChanged()
{
    if (codeState() != State::CodeEnded)
        return;
    if (!field_->text().isEmpty() && !wholeTextSelected())
        return;
    if (!field_->text().isEmpty())
        dropClicksOfFailedCode();
    codeState() = State::Collecting;
    takeWaitingInputLater();
    showWhetherInputWaits();
}

void ScanInput::dropClicksOfFailedCode()
{
    while (!waiting_.isEmpty() && std::holds_alternative<Click>(waiting_.front()))
        waiting_.removeFirst();
}

bool ScanInput::boxOpened()
{
    if (!field_->isEnabled() || !window_->isVisible())
        return false; // no scan can be meant for a field the cashier does not see
    stateBeforeBox_ = state_;
    state_ = State::BoxOpen;
    showWhetherInputWaits();
    return true;
}

bool ScanInput::takeKeyBehindBox(const QKeyEvent &event)
{
    const ScanKey key = ScanKey::of(event);
    if (!key.typesCodeCharacter() && !(key.endsCode() && endsWaitingCharacters()))
        return false;
    wait(key);
    return true;
}

void ScanInput::boxClosed()
{
    state_ = stateBeforeBox_;
    window_->activateWindow();
    focusField();
    takeWaitingInputLater();
    showWhetherInputWaits();
}

bool ScanInput::endsWaitingCharacters() const
{
    if (waiting_.isEmpty())
        return false;
    const ScanKey *last = std::get_if<ScanKey>(&waiting_.back());
    return last && last->typesCodeCharacter();
}

bool ScanInput::codeWaitsForLookup() const
{
    return field_->text().size() >= shortestCode_ && !codeKeptForNextScan();
}

bool ScanInput::codeKeptForNextScan() const
{
    const QString text = field_->text();
    return wholeTextSelected() || (!selectedCode_.isEmpty() && text == selectedCode_);
}

bool ScanInput::wholeTextSelected() const
{
    return !field_->text().isEmpty() && field_->selectedText() == field_->text();
}

// The field drops its selection when the focus goes to a button of the window.
void ScanInput::keepSelection()
{
    selectedCode_ = wholeTextSelected() ? field_->text() : QString();
}

void ScanInput::restoreSelection()
{
    if (!selectedCode_.isEmpty() && field_->text() == selectedCode_)
        field_->selectAll();
    selectedCode_.clear();
}

void ScanInput::focusField()
{
    field_->setFocus(Qt::OtherFocusReason);
}

// An error box shows for itself that the till waits for the cashier.
void ScanInput::showWhetherInputWaits()
{
    busyPointer_.show(state_ == State::CodeEnded ||
                      (state_ == State::Collecting && !waiting_.isEmpty()));
}
