/*
 * Simulates a user in tests with real Qt input and reads back what the widgets show. Each helper
 * reaches the backend widget of a control or window and does nothing, or returns an empty value,
 * when there is none. Input goes either at once, through QTest or sendEvent, or into the window
 * system's asynchronous queue, to arrive at the next event processing that takes user input.
 * Counting watchers are children of the widget they watch and are made by the first query, which
 * returns 0; later queries find them again among the widget's children. File dialogs are answered
 * by timers that keep looking for the dialog until its modal loop shows it.
 */
#include "framework/testing/Simulate.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
// The window system's event queue is not public API. Tests need it for the
// one thing nothing else gives: input that waits in the queue the way a
// user's click does while the program is busy.
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

#include "framework/Controls.h"
#include "framework/Window.h"
#include "framework/qt/ControlBackend.h"
#include "framework/qt/Internal.h"
#include "framework/qt/WindowBackend.h"

namespace fw::testing {
namespace {

using detail::ToUtf8;

QWidget* WidgetOf(RectControl& control) { return control.GetBackend().widget; }
QWidget* TopOf(Window& window) { return window.GetBackend().widget; }
QTableView* ViewOf(Listbox& list) { return qobject_cast<QTableView*>(WidgetOf(list)); }

// The control's window handle and the control's centre in its coordinates.
QWindow* HandleAndCentre(RectControl& control, QPoint& centre) {
    // A missing or hidden widget yields nullptr, so Click and QueueClick then send nothing.
    QWidget* widget = WidgetOf(control);
    if (!widget || !widget->isVisible()) return nullptr;
    QWidget* top = widget->window();
    // The mouse event goes to the top-level window's handle, so the centre must be in that
    // window's coordinates, not the control's.
    centre = widget->mapTo(top, widget->rect().center());
    return top->windowHandle();
}

void Activate(Window& window) {
    QWidget* top = TopOf(window);
    if (!top || !top->isVisible() || top->isActiveWindow()) return;
    top->activateWindow();
    ProcessEvents();
    // The window system may not grant activation; Qt's own active window is then set directly,
    // through an API marked deprecated, so keys still reach this window's focus widget.
    if (!top->isActiveWindow()) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(top);
        QT_WARNING_POP
    }
}

Qt::Key QtKey(Key key) {
    switch (key) {
    case Key::Return:
        return Qt::Key_Return;
    case Key::Enter:
        return Qt::Key_Enter;
    case Key::Escape:
        return Qt::Key_Escape;
    case Key::Tab:
        return Qt::Key_Tab;
    }
    // Reached only by a value outside the four enumerators.
    return Qt::Key_unknown;
}

bool IsControlName(Window& window, const QString& name) {
    // Only widgets whose object name matches one of this window's controls count; unnamed widgets
    // are never looked up.
    return !name.isEmpty() && window.ControlByName(ToUtf8(name)) != nullptr;
}

// Counts the events of one type that the widget it watches receives, and
// calls `onEvent` at each; it is the widget's child, and goes with it.
class EventWatcher : public QObject {
public:
    // Parenting to `watched` deletes the watcher with the widget, so it never filters a dead
    // object.
    EventWatcher(QWidget* watched, QEvent::Type type, std::function<void()> onEvent = {})
        : QObject(watched), type_(type), onEvent_(std::move(onEvent)) {
        watched->installEventFilter(this);
    }
    QEvent::Type Type() const { return type_; }
    std::int64_t Seen() const { return seen_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Always returning false leaves the event for the widget; the watcher only counts and
        // calls back, before the widget handles the event.
        if (event->type() != type_) return false;
        ++seen_;
        if (onEvent_) onEvent_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> onEvent_;
    std::int64_t seen_ = 0;
};

}  // namespace

// Handling events can post more events, so a few rounds are run. Deferred deletes are sent last
// and explicitly, because processEvents called outside a running loop does not delete objects
// released with deleteLater.
void ProcessEvents() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PostToEventLoop(std::function<void()> work) {
    // A queued call is posted as an event to the application object, so it runs at the next
    // processing of posted events, not now.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void WatchTitle(Window& window, std::function<void()> watcher) {
    if (QWidget* top = TopOf(window)) new EventWatcher(top, QEvent::WindowTitleChange, std::move(watcher));
}

void Click(RectControl& control) {
    QPoint centre;
    // QTest's click goes through the window handle, so a window blocked by a modal one drops it
    // like a real click.
    if (QWindow* handle = HandleAndCentre(control, centre))
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, centre);
}

void QueueClick(RectControl& control) {
    QPoint centre;
    QWindow* handle = HandleAndCentre(control, centre);
    if (!handle) return;
    const QPointF global = handle->mapToGlobal(centre);
    using Queue = QWindowSystemInterface;
    // The release carries no buttons held but names the left button as the one changed, as a real
    // release does.
    Queue::handleMouseEvent<Queue::AsynchronousDelivery>(handle, centre, global, Qt::LeftButton,
                                                         Qt::LeftButton, QEvent::MouseButtonPress,
                                                         Qt::NoModifier, Qt::MouseEventNotSynthesized);
    Queue::handleMouseEvent<Queue::AsynchronousDelivery>(handle, centre, global, Qt::NoButton,
                                                         Qt::LeftButton, QEvent::MouseButtonRelease,
                                                         Qt::NoModifier, Qt::MouseEventNotSynthesized);
}

void PressKey(Window& window, Key key) {
    // Activation comes first so the key reaches this window's focus widget rather than whichever
    // window is active.
    Activate(window);
    QWidget* top = TopOf(window);
    if (!top || !top->windowHandle()) return;
    QTest::keyClick(top->windowHandle(), QtKey(key));
}

void PressShortcut(Window& window, const std::string& keys) {
    Activate(window);
    QWidget* top = TopOf(window);
    if (!top || !top->windowHandle()) return;
    const QKeySequence sequence = QKeySequence::fromString(detail::FromUtf8(keys), QKeySequence::PortableText);
    if (sequence.isEmpty()) return;
    // Only the first chord is pressed: "Ctrl+K, Ctrl+C" presses Ctrl+K alone. An empty or
    // unreadable string was already turned away above.
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(top->windowHandle(), combination.key(), combination.keyboardModifiers());
}

void TypeText(RectControl& control, const std::string& text) {
    QWidget* widget = WidgetOf(control);
    if (!widget) return;
    // Sent straight to the widget, so the keys arrive at once, without the window system's queue.
    widget->setFocus(Qt::MouseFocusReason);
    // One key per character, carrying the character itself, so that text
    // beyond Latin-1 is typed as it stands.
    for (char32_t codePoint : detail::FromUtf8(text).toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QCoreApplication::sendEvent(widget, &release);
    }
}

void ResizeContent(Window& window, int width, int height) {
    QWidget* top = TopOf(window);
    ContentWidget* content = window.GetBackend().Content();
    if (!top || !content) return;
    // The difference is what the window adds around its content: a 400x300 window around 380x260
    // content gives 20x40, so asking for 500x400 resizes the window to 520x440.
    const QSize around = top->size() - content->size();
    top->resize(width + around.width(), height + around.height());
    ProcessEvents();
}

// Left in the queue, not delivered; only event processing that takes user input picks it up.
void QueueCloseBox(Window& window) {
    QWidget* top = TopOf(window);
    if (top && top->windowHandle())
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            top->windowHandle());
}

void PostCloseRequest(Window& window) {
    QWidget* top = TopOf(window);
    // A window's toolkit handle treats every close event that does not come
    // from its own close() as the window system's request.
    if (top && top->windowHandle()) QCoreApplication::postEvent(top->windowHandle(), new QCloseEvent());
}

void ClickCloseBox(Window& window) {
    // Queuing and then processing sends the close through the same path as a real close box.
    QueueCloseBox(window);
    ProcessEvents();
}

bool ChooseMenuItem(Window& window, const std::string& itemName) {
    auto& menus = window.GetBackend().menus;
    // With no menu bar the answer is false.
    return menus && menus->Choose(itemName);
}

bool MenuItemEnabled(Window& window, const std::string& itemName) {
    auto& menus = window.GetBackend().menus;
    if (!menus) return false;
    // Refreshed first, as opening the menu would, so the enabled state is current rather than
    // whatever it last was.
    menus->UpdateEnabled();
    QAction* action = menus->Action(itemName);
    return action && action->isEnabled();
}

std::vector<MenuEntry> MenuEntries(Window& window) {
    std::vector<MenuEntry> entries;
    auto& menus = window.GetBackend().menus;
    if (!menus) return entries;
    for (const auto& entry : menus->Entries()) {
        // Entries without an action have nothing shown and are left out.
        if (!entry.action) continue;
        MenuEntry shown;
        shown.Name = entry.item->Name();
        shown.Text = ToUtf8(entry.action->text());
        shown.Shortcut = ToUtf8(entry.action->shortcut().toString(QKeySequence::PortableText));
        switch (entry.action->menuRole()) {
        case QAction::AboutRole:
            shown.Role = "About";
            break;
        case QAction::QuitRole:
            shown.Role = "Quit";
            break;
        // Every role but About and Quit is reported as "None".
        default:
            shown.Role = "None";
        }
        shown.IsMenu = entry.isMenu;
        shown.IsSeparator = entry.action->isSeparator();
        entries.push_back(shown);
    }
    return entries;
}

bool IsShown(Window& window) {
    QWidget* top = TopOf(window);
    return top && top->isVisible();
}

std::string ShownTitle(Window& window) {
    QWidget* top = TopOf(window);
    return top ? ToUtf8(top->windowTitle()) : std::string();
}

Size ContentSize(Window& window) {
    ContentWidget* content = window.GetBackend().Content();
    return content ? Size{content->width(), content->height()} : Size{};
}

Frame FrameOf(Window& window) {
    QWidget* top = TopOf(window);
    if (!top) return {};
    const Qt::WindowFlags flags = top->windowFlags();
    // A window counts as resizable when its minimum and maximum sizes differ; a fixed-size window
    // has them equal.
    return {flags.testFlag(Qt::WindowCloseButtonHint), flags.testFlag(Qt::WindowMinimizeButtonHint),
            flags.testFlag(Qt::WindowMaximizeButtonHint), top->minimumSize() != top->maximumSize()};
}

bool IsWindowModalOver(Window& sheet, Window& parent) {
    QWidget* sheetWidget = TopOf(sheet);
    QWidget* parentWidget = TopOf(parent);
    // Each condition must hold: the sheet is a visible window, window-modal, its parent's window
    // is `parent`, its handle's transient parent is `parent`'s handle, and Qt reports it as the
    // current modal window.
    if (!sheetWidget || !parentWidget || !sheetWidget->isVisible() || !sheetWidget->isWindow()) return false;
    if (sheetWidget->windowModality() != Qt::WindowModal) return false;
    if (!sheetWidget->parentWidget() || sheetWidget->parentWidget()->window() != parentWidget) return false;
    QWindow* handle = sheetWidget->windowHandle();
    return handle && handle->transientParent() == parentWidget->windowHandle() &&
           QGuiApplication::modalWindow() == handle;
}


std::string FocusedControlName(Window& window) {
    QWidget* top = TopOf(window);
    // Walks up from the focused widget, so focus in an inner part of a control, such as a list's
    // row area, reports the control's name.
    for (QWidget* w = top ? top->focusWidget() : nullptr; w && w != top; w = w->parentWidget())
        if (IsControlName(window, w->objectName())) return ToUtf8(w->objectName());
    return {};
}

std::vector<std::string> TabOrder(Window& window) {
    std::vector<std::string> names;
    QWidget* top = TopOf(window);
    if (!top) return names;
    // The chain may pass several widgets carrying the same control name, so each name is kept
    // once, where first met.
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (!IsControlName(window, w->objectName())) continue;
        const std::string name = ToUtf8(w->objectName());
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    // The chain is a ring; it is read from the control that comes first in tab order.
    auto first = std::min_element(names.begin(), names.end(), [&](const auto& a, const auto& b) {
        // Every name here passed IsControlName, so ControlByName is not null. With no names,
        // min_element gives end and rotate leaves the list as it is.
        return window.ControlByName(a)->TabIndex() < window.ControlByName(b)->TabIndex();
    });
    std::rotate(names.begin(), first, names.end());
    return names;
}

std::size_t ListedWindowCount() { return detail::LiveWindows().size(); }

void CloseAllWindows() {
    // A copy, since closing a window may take it off the live list while the loop walks it.
    const auto windows = detail::LiveWindows();
    for (const auto& window : windows) window->Close();
    ProcessEvents();
}

Rect GeometryOf(RectControl& control) {
    QWidget* widget = WidgetOf(control);
    if (!widget) return {};
    const QRect g = widget->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

std::string AccessibleName(RectControl& control) {
    QWidget* widget = WidgetOf(control);
    if (!widget) return {};
    // The accessible interface's name is what assistive tools read; the widget's own
    // accessibleName is used only when there is no interface.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget))
        return ToUtf8(accessible->text(QAccessible::Name));
    return ToUtf8(widget->accessibleName());
}

std::string ObjectName(RectControl& control) {
    QWidget* widget = WidgetOf(control);
    return widget ? ToUtf8(widget->objectName()) : std::string();
}

std::string ShownText(RectControl& control) {
    QWidget* widget = WidgetOf(control);
    if (auto* button = qobject_cast<QPushButton*>(widget)) return ToUtf8(button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) return ToUtf8(label->text());
    if (auto* field = qobject_cast<QLineEdit*>(widget)) return ToUtf8(field->text());
    if (auto* view = qobject_cast<QTableView*>(widget))
        return ToUtf8(view->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString());
    return {};
}

bool ShownEnabled(RectControl& control) {
    QWidget* widget = WidgetOf(control);
    return widget && widget->isEnabled();
}

bool ShownVisible(RectControl& control) {
    QWidget* widget = WidgetOf(control);
    return widget && widget->isVisible();
}

bool HeadingShown(Listbox& list) {
    QTableView* view = ViewOf(list);
    return view && view->horizontalHeader()->isVisible();
}

std::string ShownRowText(Listbox& list, int row) {
    QTableView* view = ViewOf(list);
    if (!view) return {};
    // Rows reach the view when the event loop next runs; it shows none before.
    QCoreApplication::sendPostedEvents(view->model(), QEvent::MetaCall);
    return ToUtf8(view->model()->index(row, 0).data(Qt::DisplayRole).toString());
}

int CurrentRow(Listbox& list) {
    QTableView* view = ViewOf(list);
    // No current index gives an invalid index, whose row is -1.
    return view ? view->currentIndex().row() : -1;
}

int ShownRowHeight(Listbox& list) {
    QTableView* view = ViewOf(list);
    return view ? view->verticalHeader()->defaultSectionSize() : 0;
}

int LineHeight(RectControl& control) {
    QWidget* widget = WidgetOf(control);
    return widget ? widget->fontMetrics().height() : 0;
}

namespace {
// The paints of `widget` since the first call for it.
std::int64_t PaintsOf(QWidget* widget) {
    if (!widget) return 0;
    // The type check skips other watchers on the same widget, such as a title watcher.
    for (QObject* child : widget->children())
        if (auto* counter = dynamic_cast<EventWatcher*>(child); counter && counter->Type() == QEvent::Paint)
            return counter->Seen();
    new EventWatcher(widget, QEvent::Paint);
    return 0;
}
}  // namespace

std::int64_t PaintCount(Window& window) { return PaintsOf(window.GetBackend().Content()); }

std::int64_t RowAreaPaints(Listbox& list) {
    QTableView* view = ViewOf(list);
    return PaintsOf(view ? view->viewport() : nullptr);
}

namespace {
// Counts the times the view's rows model tells it of inserted rows; it is the
// view's child, and goes with it.
class InsertionWatcher : public QObject {
public:
    explicit InsertionWatcher(QAbstractItemView* view) : QObject(view) {
        // The lambda ignores the signal's arguments; one signal counts once, however many rows it
        // brings.
        connect(view->model(), &QAbstractItemModel::rowsInserted, this, [this] { ++told_; });
    }
    std::int64_t Told() const { return told_; }

private:
    std::int64_t told_ = 0;
};
}  // namespace

std::int64_t RowInsertionsTold(Listbox& list) {
    QTableView* view = ViewOf(list);
    if (!view || !view->model()) return 0;
    for (QObject* child : view->children())
        if (auto* watcher = dynamic_cast<InsertionWatcher*>(child)) return watcher->Told();
    new InsertionWatcher(view);
    return 0;
}

namespace {
// The dialog runs its own modal loop, which starts after the answer is
// arranged; the answer looks for the dialog from inside that loop, and looks
// again a little later, a bounded number of times, until it is there.
void AnswerFileDialog(const QString& path, bool choose, const std::function<void(const std::string&)>& onOpen,
                      int triesLeft) {
    // The toolkit's dialog is Qt's own widget, so the active modal widget casts to QFileDialog.
    // Starting with 500 tries 10 ms apart, it gives up silently after about five seconds.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) {
        if (triesLeft > 0)
            QTimer::singleShot(10, [=] { AnswerFileDialog(path, choose, onOpen, triesLeft - 1); });
        return;
    }
    // The folder is reported before the dialog is touched, so it is the one the dialog opened in.
    if (onOpen) onOpen(ToUtf8(dialog->directory().absolutePath()));
    if (!choose) {
        // Moving to the folder before Cancel makes it the folder the dialog was left showing.
        dialog->setDirectory(path);
        dialog->reject();
        return;
    }
    dialog->selectFile(path);
    // What the Open button does: the file dialog's own accept, reached through
    // its base, where it is public, checks the chosen file first.
    static_cast<QDialog*>(dialog)->accept();
}

void AnswerNextFileDialog(const std::string& path, bool choose, std::function<void(const std::string&)> onOpen) {
    // A zero timer first fires once an event loop runs, which is inside the dialog's own modal
    // loop when the dialog opens next; the path is converted now, while the caller's string is
    // alive.
    QTimer::singleShot(0, [path = detail::FromUtf8(path), choose, onOpen = std::move(onOpen)] {
        AnswerFileDialog(path, choose, onOpen, 500);
    });
}
}  // namespace

void ChooseInNextFileDialog(const std::string& path, std::function<void(const std::string&)> onOpen) {
    AnswerNextFileDialog(path, true, std::move(onOpen));
}

void CancelNextFileDialogIn(const std::string& folder, std::function<void(const std::string&)> onOpen) {
    AnswerNextFileDialog(folder, false, std::move(onOpen));
}

void SetClipboardText(const std::string& text) { QGuiApplication::clipboard()->setText(detail::FromUtf8(text)); }

std::string ClipboardText() { return ToUtf8(QGuiApplication::clipboard()->text()); }

}  // namespace fw::testing
