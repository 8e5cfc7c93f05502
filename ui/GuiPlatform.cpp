/*
 * Gathers what the windows need from Qt and the desktop: fonts, frames and placing, message boxes,
 * file dialogs, opening documents and the program's icon. Sizes and positions rest on
 * FrameMargins, which asks an X11 window manager for a frame before the window is shown; where no
 * answer comes, SetOuterSize leaves a helper behind to correct the size later. Boxes and dialogs
 * share one modality and hand the keyboard back on closing. The hooks at the top can take their
 * place, so that tests run without a user. The icon is decoded from XPM text at compile time.
 */
#include "ui/GuiPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPalette>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

namespace {

// While this is set, boxes are recorded here instead of shown. The vector belongs to whoever
// passed it to RecordMessages and must live until the pointer is replaced. The functions below are
// empty when not in use.
std::vector<TestHooks::Message>* g_messages = nullptr;
std::function<std::optional<QString>(const OpenDialogSetup&)> g_fileDialogAnswer;
std::function<bool(const QString&)> g_documentOpener;
std::function<std::optional<QString>(const SaveDialogSetup&)> g_saveDialogAnswer;
// Consulted just while messages are being recorded; see AskYesNo.
std::function<bool(const QString&)> g_questionAnswer;

// After a modal box or dialog, the keyboard goes back to the window that opened it.
void ReturnKeyboard(QWidget* parent)
{
    // A hidden parent is left alone, as there is no window on screen to take the keyboard.
    if (parent != nullptr && parent->window()->isVisible())
        parent->window()->activateWindow();
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& caption)
{
    if (g_messages != nullptr) {
        g_messages->push_back({ icon == QMessageBox::Warning ? "warning" : "error", text, caption });
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    MakeModalAboveAll(&box);
    box.exec();
    ReturnKeyboard(parent);
}

// The frame extents that an X11 window manager gives a window, asked for before it is mapped
// (_NET_REQUEST_FRAME_EXTENTS). The manager answers by setting _NET_FRAME_EXTENTS on the window.
class FrameExtentsRequest {
public:
    // Takes the root window of the display's first screen, where the manager lists its abilities
    // and receives requests.
    explicit FrameExtentsRequest(xcb_connection_t* connection)
        : m_connection(connection)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
        , m_request(Atom("_NET_REQUEST_FRAME_EXTENTS"))
        , m_extents(Atom("_NET_FRAME_EXTENTS"))
    {
    }

    // Whether the running window manager says it answers the request.
    bool Supported()
    {
        const xcb_atom_t supported = Atom("_NET_SUPPORTED");
        // Offset and length count units of four bytes, so a long list comes in pieces. With 1500
        // atoms the first reply holds 1024 and reports 1904 bytes left, and the second holds the
        // remaining 476.
        for (std::uint32_t offset = 0;; offset += 1024) {
            auto* reply = xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, m_root, supported, XCB_ATOM_ATOM, offset, 1024), nullptr);
            if (reply == nullptr)
                return false;
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The length is in bytes, and an atom takes four.
            const int count = xcb_get_property_value_length(reply) / 4;
            const bool found = std::find(atoms, atoms + count, m_request) != atoms + count;
            const bool more = reply->bytes_after > 0;
            std::free(reply);
            if (found || !more || m_request == XCB_ATOM_NONE)
                return found;
        }
    }

    // Waits on the calling thread, which is the price of knowing the frame before the window
    // appears. No value means that the manager did not answer in time, which is not the same as a
    // frame of zero width.
    std::optional<QMargins> Ask(xcb_window_t window)
    {
        if (auto known = Read(window))
            return known;
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = m_request;
        // The message goes to the root window with the substructure masks, by which the window
        // manager receives it; the window in question is named inside the message.
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
        // The manager answers within a few milliseconds; a generous bound keeps a stalled manager
        // from holding up the program.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto extents = Read(window))
                return extents;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return std::nullopt;
    }

private:
    // Interns the name, creating the atom if the server has none yet. A failed reply yields
    // XCB_ATOM_NONE, and freeing a null reply does nothing.
    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
        std::free(reply);
        return atom;
    }

    std::optional<QMargins> Read(xcb_window_t window)
    {
        auto* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        std::optional<QMargins> extents;
        // Exactly four 32-bit numbers are accepted; a missing property has format 0 and falls
        // through to no value.
        if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            // The property lists left, right, top, bottom, while QMargins takes left, top, right,
            // bottom. The values 4, 4, 28, 5 thus become left 4, top 28, right 4, bottom 5.
            extents = QMargins(
                static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
        }
        std::free(reply);
        return extents;
    }

    // Must stay the first member: members are initialised in this order, and the two atoms are
    // interned through the connection.
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_request;
    xcb_atom_t m_extents;
};

} // namespace

// At 96 pixels and 72 points to the inch, 9 points make 12 pixels, and 10 points make 13.33,
// rounded to 13.
int PointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

// The families are tried in order until one is installed. The size is in pixels, so text keeps its
// fit in controls placed by pixel coordinates whatever the screen's font resolution.
QFont ProgramFont(int pixels)
{
    QFont font;
    font.setFamilies(
        { QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP") });
    font.setPixelSize(pixels);
    return font;
}

QColor PaintColour(TColor colour)
{
    switch (colour) {
    case clBlack:
        return Qt::black;
    case clRed:
        return Qt::red;
    case clWindowText:
        break;
    }
    // Looked up at each call, so the colour follows a change of the palette. Values without a case
    // of their own end here as well.
    return QApplication::palette().color(QPalette::WindowText);
}

void SetBounds(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
}

// An empty result means that the frame is unknown for now; callers count it as zero and may
// correct the size later.
std::optional<QMargins> FrameMargins(QWidget* window)
{
    if (window->isVisible()) // framed already: Qt knows the frame
        return window->windowHandle()->frameMargins();
    window->winId(); // the native window must exist to be asked about
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && x11->connection() != nullptr) {
        // Kept for the rest of the run, so the list of abilities is read from the server once.
        static const bool supported = FrameExtentsRequest(x11->connection()).Supported();
        if (!supported)
            return std::nullopt;
        return FrameExtentsRequest(x11->connection()).Ask(static_cast<xcb_window_t>(window->winId()));
    }
    // Other platforms (offscreen among them) know their frame as soon as the window exists.
    return window->windowHandle()->frameMargins();
}

namespace {

// Makes a window's outer size right once a window manager that did not tell its frame beforehand
// has framed it, then goes.
class OuterSizeOnceFramed : public QObject {
public:
    // Being a child of the window, it goes when the window goes, even if no frame ever came.
    OuterSizeOnceFramed(QWidget* window, QSize outer)
        : QObject(window)
        , m_window(window)
        , m_outer(outer)
    {
        window->installEventFilter(this);
    }
    // Drops a correction still waiting, so that an older size cannot overrule the one SetOuterSize
    // is about to set.
    static void Forget(QWidget* window)
    {
        // No Q_OBJECT here, so findChildren would take every child for one of these.
        const QObjectList children = window->children();
        // The loop walks a copy, because deleting a child takes it out of the window's own list.
        for (QObject* child : children) {
            if (auto* pending = dynamic_cast<OuterSizeOnceFramed*>(child))
                delete pending;
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A frame geometry larger than the client area is the sign that Qt has learnt the frame.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize)
            && m_window->frameGeometry().size() != m_window->geometry().size()) {
            // Put off until the event has been dealt with: SetOuterSize calls Forget, which would
            // delete this object in the middle of its own filter. The lambda holds copies and does
            // not need the object, and the timer lapses if the window is destroyed first.
            QTimer::singleShot(0, m_window,
                [window = m_window, outer = m_outer] { SetOuterSize(window, outer.width(), outer.height()); });
            deleteLater();
        }
        // The window must still receive the event.
        return false;
    }

private:
    QWidget* m_window;
    QSize m_outer;
};

} // namespace

// Width and height include the frame. With margins of 4, 28, 4 and 5, an outer 640 x 480 leaves a
// client area of 632 x 447.
void SetOuterSize(QWidget* window, int width, int height)
{
    OuterSizeOnceFramed::Forget(window);
    const std::optional<QMargins> frame = FrameMargins(window);
    const QMargins m = frame.value_or(QMargins());
    window->resize(width - m.left() - m.right(), height - m.top() - m.bottom());
    // Sized as if it had no frame until the helper learns the real one.
    if (!frame)
        new OuterSizeOnceFramed(window, QSize(width, height));
}

QSize OuterSize(const QWidget* window) { return window->frameGeometry().size(); }

// The size is that of the client area, without the frame. Call it before the window is shown,
// since changing the flags hides a visible window.
void MakeDialogFrame(QWidget* window, int clientWidth, int clientHeight)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window->setFixedSize(clientWidth, clientHeight);
    UseButtonFace(window);
}

// Unlike MakeDialogFrame it leaves the window resizable and does not keep it on top; width and
// height are those of the client area.
void MakeTeacherWindow(QWidget* window, const QString& name, int width, int height)
{
    window->setObjectName(name);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setFont(ProgramFont(12));
    window->resize(width, height);
}

// Centres outer frame on outer frame. A main window at left 100 and 640 wide puts a dialog 320
// wide at 100 + 160 = 260. A dialog wider than a main window at the screen's edge would start at a
// negative position, so both coordinates stop at 0.
QPoint CentredOn(const QWidget* mainWindow, QWidget* dialog)
{
    const QRect main = mainWindow->frameGeometry();
    const QMargins frame = FrameMargins(dialog).value_or(QMargins());
    const QSize dialogOuter = dialog->size().grownBy(frame);
    const int left = main.left() + (main.width() - dialogOuter.width()) / 2;
    const int top = main.top() + (main.height() - dialogOuter.height()) / 2;
    return { std::max(left, 0), std::max(top, 0) };
}

// The caller keeps the placed flag for as long as it keeps the window. A window already visible is
// just brought to the front.
void ShowModeless(QWidget* window, bool& placed, const std::function<QPoint()>& firstPlace)
{
    if (!window->isVisible()) {
        if (!placed) {
            // Must run before the test below: CentredOn creates the native window on its way to
            // the frame, and the test looks at whether that exists.
            const QPoint frame = firstPlace();
            // A window made already, whose frame Qt does not know yet, is placed by its client area.
            const bool frameUnknown
                = window->testAttribute(Qt::WA_WState_Created) && window->frameGeometry() == window->geometry();
            const QMargins m = frameUnknown ? FrameMargins(window).value_or(QMargins()) : QMargins();
            window->move(frame + QPoint(m.left(), m.top()));
            placed = true;
        }
        window->show();
    }
    window->raise();
    window->activateWindow();
}

void UseButtonFace(QWidget* window)
{
    QPalette palette = window->palette();
    // Changes this window's own copy of the palette; the application's stays as it was.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

TLabel::TLabel(const QString& name, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(name);
}

// These labels may stand outside a layout, where nothing else would widen them for a longer text.
void TLabel::SetText(const QString& text)
{
    setText(text);
    adjustSize();
}

void TLabel::SetFontPixels(int pixels)
{
    // A font sized in points reports -1 here and so gets its pixel size set.
    if (font().pixelSize() == pixels)
        return;
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
    adjustSize();
}

// To be called before the dialog is shown. Windows from MakeDialogFrame stay on top, so a box
// without the same flag could open beneath one of them while blocking it.
void MakeModalAboveAll(QWidget* dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
}

void ShowWarningBox(QWidget* parent, const QString& text, const QString& caption)
{
    ShowBox(parent, QMessageBox::Warning, text, caption);
}

// Adds the full stop itself, so the text should come without one.
void ShowErrorReport(QWidget* parent, const QString& text)
{
    ShowBox(parent, QMessageBox::Critical, text + ".", QStringLiteral("数遊帳"));
}

// Wrap event handlers in this, since an exception must not travel through Qt's event loop.
// Something thrown that is not a std::exception still passes through.
void Guarded(QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowErrorReport(parent, QString::fromUtf8(e.what()));
    }
}

// Qt's own file dialog cuts its columns and its side bar to a fixed width: give each its text.
static void FitFileDialogColumns(QFileDialog& dialog)
{
    // The names are those that Qt gives the widgets inside its dialog. Where a lookup finds
    // nothing, that part keeps its default layout.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        // The first column takes the width that the others, fitted to their contents, leave over.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (sidebar != nullptr && splitter != nullptr && splitter->count() == 2) {
        // The widest entry, both frame edges and 8 pixels of air: an entry of 120 with a frame of
        // 1 makes 130, leaving 590 of 720 for the list.
        const int side = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 8;
        splitter->setSizes({ side, dialog.width() - side });
    }
}

// Runs Qt's file dialog for opening or saving, with the program's look and modality.
static std::optional<QString> RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& directory,
    const QStringList& nameFilters, const QString& fileName)
{
    QFileDialog dialog(parent);
    MakeModalAboveAll(&dialog);
    // Lets the user type a name that does not exist yet, in both modes, so a returned path is no
    // proof that the file is there.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(mode);
    // The dialog accepts an existing file without asking, so the question whether to replace it is
    // left to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!directory.isEmpty())
        dialog.setDirectory(directory);
    if (!nameFilters.isEmpty())
        dialog.setNameFilters(nameFilters);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    // Before the columns are fitted, as the splitter is divided by the dialog's width.
    dialog.resize(720, 440);
    FitFileDialogColumns(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    ReturnKeyboard(parent);
    if (!accepted)
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> RunOpenDialog(QWidget* parent, const OpenDialogSetup& setup)
{
    if (g_fileDialogAnswer)
        return g_fileDialogAnswer(setup);
    return RunFileDialog(parent, QFileDialog::AcceptOpen, setup.directory, setup.nameFilters, {});
}

std::optional<QString> RunSaveDialog(QWidget* parent, const SaveDialogSetup& setup)
{
    if (g_saveDialogAnswer)
        return g_saveDialogAnswer(setup);
    return RunFileDialog(parent, QFileDialog::AcceptSave, setup.directory, setup.nameFilters, setup.fileName);
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& caption)
{
    // While messages are recorded the answer is yes unless a hook says otherwise.
    if (g_messages != nullptr) {
        g_messages->push_back({ "question", text, caption });
        return !g_questionAnswer || g_questionAnswer(text);
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
    box.setDefaultButton(QMessageBox::No); // Return must not replace a file by accident
    MakeModalAboveAll(&box);
    // Closing the box by other means than the Yes button counts as no.
    const bool yes = box.exec() == QMessageBox::Yes;
    ReturnKeyboard(parent);
    return yes;
}

// The desktop file ids that mimeapps.list files name for a type in one of their groups.
static QStringList AssociatedApplications(const QString& type, const QString& group)
{
    QStringList ids;
    // The configuration folders come first, then the application folders; ids from all the files
    // are strung together, and repeats stay in.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders += QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : folders) {
        QFile file(folder + QStringLiteral("/mimeapps.list"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        bool inGroup = false;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            // A group lasts until the next line in brackets. Within it, a line such as
            // "text/plain=a.desktop;b.desktop;" yields two ids, the empty piece after the last
            // semicolon being skipped.
            if (line.startsWith(u'['))
                inGroup = line == u'[' + group + u']';
            else if (inGroup && line.section(u'=', 0, 0).trimmed() == type)
                ids += line.section(u'=', 1).split(u';', Qt::SkipEmptyParts);
        }
    }
    return ids;
}

bool DesktopCanOpen(const QString& path)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    // Associations may be filed under another name of the same type, so the aliases are tried
    // after the main name.
    QStringList types = mime.aliases();
    types.prepend(mime.name());
    return DesktopHasApplicationFor(types);
}

// Looks first at the associations, then at what the desktop entries claim, and stops at the first
// match. Types are compared by their exact names.
bool DesktopHasApplicationFor(const QStringList& types)
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& type : types) {
        QStringList ids = AssociatedApplications(type, QStringLiteral("Default Applications"));
        ids += AssociatedApplications(type, QStringLiteral("Added Associations"));
        for (const QString& id : ids) {
            // An association counts just when its desktop file is found, as the list can still
            // name an application that has been removed.
            if (!QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id).isEmpty())
                return true;
        }
    }
    // An application that says in its desktop entry which types it opens.
    for (const QString& folder : folders) {
        QDirIterator it(folder, { QStringLiteral("*.desktop") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            while (!file.atEnd()) {
                const QByteArray line = file.readLine().trimmed();
                if (!line.startsWith("MimeType="))
                    continue;
                // The 9 skips "MimeType=", leaving the types separated by semicolons.
                const QStringList claimed = QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
                for (const QString& type : types) {
                    if (claimed.contains(type))
                        return true;
                }
            }
        }
    }
    return false;
}

bool OpenDocument(const QString& path)
{
    if (g_documentOpener)
        return g_documentOpener(path);
    // The check comes first, so without a suitable application nothing is launched and the caller
    // gets false.
    return DesktopCanOpen(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void UseJapaneseTexts(QApplication& app)
{
    // Must live as long as the application uses it, hence the parent: installing a translator does
    // not hand over ownership.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator; // without it Qt speaks English; the program runs on
    // Dates and sizes in the file dialog the Japanese way too. The engine takes its decimal separator
    // from the C locale, which this leaves alone.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QApplication::setFont(ProgramFont(12));
}

// Answers whether the key was used, so that the caller can pass other keys on.
bool PressFocusedButton(QWidget* window, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    auto* button = qobject_cast<QPushButton*>(window->focusWidget());
    if (button == nullptr || !button->isEnabled() || !button->isVisible())
        return false;
    // Shows the button going down and clicks a moment later, so the click's handler runs after
    // this function has returned.
    button->animateClick();
    return true;
}

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

std::string ToStd(const QString& text) { return text.toStdString(); }

namespace TestHooks {
// Passing null brings the real boxes back; for the hooks below an empty function does the same.
void RecordMessages(std::vector<Message>* messages) { g_messages = messages; }
void AnswerFileDialogs(std::function<std::optional<QString>(const OpenDialogSetup&)> answer)
{
    g_fileDialogAnswer = std::move(answer);
}
void CatchOpenedDocuments(std::function<bool(const QString&)> opener) { g_documentOpener = std::move(opener); }
void AnswerSaveDialogs(std::function<std::optional<QString>(const SaveDialogSetup&)> answer)
{
    g_saveDialogAnswer = std::move(answer);
}
void AnswerQuestions(std::function<bool(const QString&)> answer) { g_questionAnswer = std::move(answer); }
}

namespace {

// The icon's XPM text, made a constant expression by the build (see ui/CMakeLists.txt).
#include "IconXpm.inc"

// Row by row from the top left, with alpha in the highest byte, then red, green and blue.
struct Pixels {
    std::array<std::uint32_t, 32 * 32> argb {};
};

// Moves the caller's pointer past the number, so repeated calls read a header such as "32 32 5 1"
// field by field. Without a digit the result is 0.
constexpr int Number(const char*& p)
{
    while (*p == ' ')
        ++p;
    int n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        n = n * 10 + (*p - '0');
    return n;
}

// Expects six hex digits. Setting bit 0x20 turns capitals into small letters, so F and f both give
// 15; "FF8000" becomes 0xFFFF8000, fully opaque.
constexpr std::uint32_t HexColour(const char* p)
{
    std::uint32_t rgb = 0;
    for (int i = 0; i < 6; ++i) {
        const char c = p[i];
        rgb = rgb * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return 0xFF000000u | rgb;
}

// Decodes the 32 x 32 XPM with one character a pixel while the program is compiled; a picture of
// another shape fails the build.
constexpr Pixels DecodeIcon()
{
    const char* header = kIconXpm[0];
    const int width = Number(header);
    const int height = Number(header);
    const int colours = Number(header);
    const int perPixel = Number(header);
    // The limit of 64 colours is the room in the two tables below. Throwing during constant
    // evaluation is what stops the build.
    if (width != 32 || height != 32 || perPixel != 1 || colours > 64)
        throw "the icon must be a 32 x 32 XPM with one character a pixel";
    char keys[64] {};
    std::uint32_t values[64] {};
    for (int i = 0; i < colours; ++i) {
        const char* line = kIconXpm[1 + i];
        keys[i] = line[0];
        // Starts after the key, so that a key which is itself a blank or a c is not skipped as a
        // separator. In ". c #FF8000" the loop stops at the #.
        const char* c = line + 1;
        while (*c == ' ' || *c == 'c')
            ++c;
        values[i] = *c == '#' ? HexColour(c + 1) : 0; // "None" is transparent
    }
    Pixels pixels;
    for (int y = 0; y < 32; ++y) {
        // The rows follow the header and the colour lines: with 5 colours, row 0 is string 6.
        const char* row = kIconXpm[1 + colours + y];
        for (int x = 0; x < 32; ++x) {
            int k = 0;
            while (k < colours && keys[k] != row[x])
                ++k;
            if (k == colours)
                throw "the icon uses a colour it does not define";
            pixels.argb[static_cast<std::size_t>(y * 32 + x)] = values[k];
        }
    }
    return pixels;
}

// Being constexpr, this forces the decoding into the build, and the program carries just the
// finished pixels.
constexpr Pixels kIcon = DecodeIcon();

} // namespace

QIcon ProgramIcon()
{
    // The image reads kIcon's memory in place, which is sound because that lasts for the whole
    // run. A line takes 32 * 4 = 128 bytes, and the format matches 32-bit values in the machine's
    // own byte order.
    const QImage image(reinterpret_cast<const uchar*>(kIcon.argb.data()), 32, 32, 32 * 4, QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(image));
}
