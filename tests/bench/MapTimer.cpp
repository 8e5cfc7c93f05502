// Starts a program and times it from launch to its first window being mapped (viewable) on the X
// display, or to the first window of that title, then reports its outer size at that moment and a
// moment later (a window that maps at one size and is resized after shows a visible jump) and the
// program's peak memory. Then it ends the program.
//
//   map_timer [--settle MS] [--title TITLE] -- PROGRAM [ARG ...]
//   prints: map_ms=12.3 peak_kib=45678 outer_at_map=640x460 outer_settled=640x460
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Set once in main before any helper runs. The helpers share this connection and wait for a reply
// to each request, so each request costs a round trip to the X server.
xcb_connection_t* g_x = nullptr;
xcb_window_t g_root = 0;

xcb_atom_t Atom(const char* name)
{
    // The second argument 0 makes the server create the atom if no client has named it yet, so
    // only a failed request gives XCB_ATOM_NONE.
    auto* r = xcb_intern_atom_reply(
        g_x, xcb_intern_atom(g_x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r != nullptr ? r->atom : xcb_atom_t { XCB_ATOM_NONE };
    std::free(r);
    return atom;
}

// Empty when the property is absent, has another type, or the window is already gone, so callers
// test the size before indexing. The limit of 4096 counts 32-bit units.
std::vector<std::uint32_t> Cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<std::uint32_t> values;
    auto* r = xcb_get_property_reply(g_x, xcb_get_property(g_x, 0, window, property, type, 0, 4096), nullptr);
    if (r != nullptr && r->format == 32) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        // The length is in bytes: 8 bytes make 2 values.
        values.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return values;
}

// Reads at most 1024 units of 4 bytes, so a title over 4096 bytes comes back cut and cannot equal
// the one asked for.
std::string Utf8Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::string value;
    auto* r = xcb_get_property_reply(g_x, xcb_get_property(g_x, 0, window, property, type, 0, 1024), nullptr);
    if (r != nullptr && r->format == 8)
        value.assign(static_cast<const char*>(xcb_get_property_value(r)),
            static_cast<std::size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return value;
}

// Viewable means that the window and all its ancestors are mapped; a mapped window inside an
// unmapped frame does not count yet.
bool Viewable(xcb_window_t window)
{
    auto* r = xcb_get_window_attributes_reply(g_x, xcb_get_window_attributes(g_x, window), nullptr);
    const bool viewable = r != nullptr && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return viewable;
}

std::string OuterSize(xcb_window_t window, xcb_atom_t extentsAtom)
{
    auto* g = xcb_get_geometry_reply(g_x, xcb_get_geometry(g_x, window), nullptr);
    if (g == nullptr)
        return "?";
    int w = g->width;
    int h = g->height;
    std::free(g);
    // The extents come as left, right, top, bottom. A 638x430 client with 1, 1, 29, 1 gives
    // 640x460; without the property the client size stands alone.
    const auto e = Cardinals(window, extentsAtom, XCB_ATOM_CARDINAL);
    if (e.size() == 4) {
        w += static_cast<int>(e[0] + e[1]);
        h += static_cast<int>(e[2] + e[3]);
    }
    return std::to_string(w) + "x" + std::to_string(h);
}

long PeakKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number starts after the 6 characters of the label; strtol skips the blanks and stops
        // at the unit. A process that has ended has no such line, which gives -1.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    int settleMs = 300;
    std::optional<std::string> title;
    int first = 1;
    // Leaves `first` at the program's index: for `--settle 500 -- prog` it ends at 4. An option
    // without its value is taken as the program.
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--settle") == 0 && first + 1 < argc)
            settleMs = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--title") == 0 && first + 1 < argc)
            title = argv[++first];
        else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else
            break;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: map_timer [--settle MS] [--title TITLE] -- PROGRAM [ARG ...]\n");
        return 2;
    }
    g_x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(g_x)) {
        std::fprintf(stderr, "map_timer: no X display\n");
        return 2;
    }
    g_root = xcb_setup_roots_iterator(xcb_get_setup(g_x)).data->root;
    const xcb_atom_t clientList = Atom("_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = Atom("_NET_WM_PID");
    const xcb_atom_t extents = Atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t wmName = Atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom("UTF8_STRING");

    // Taken after the connection and atoms are ready, so that only the fork, the exec and the
    // program's own start are timed.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // argv ends with a null pointer, so its tail serves as the program's argument list. execvp
        // returns only on failure.
        execvp(argv[first], argv + first);
        std::perror("map_timer: exec");
        // Not exit, which would run the exit handlers and flush the buffers copied from the
        // parent.
        _exit(127);
    }
    std::optional<xcb_window_t> mapped;
    const auto deadline = start + std::chrono::seconds(30);
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        // The window manager keeps this list on the root window; if none does, the loop runs to
        // the deadline.
        for (const std::uint32_t window : Cardinals(g_root, clientList, XCB_ATOM_WINDOW)) {
            const auto pid = Cardinals(window, wmPid, XCB_ATOM_CARDINAL);
            // Only the launched process itself matches, not a child it starts. The title comes
            // last, so its round trip is spent only on viewable windows of that process.
            if (pid.size() == 1 && static_cast<pid_t>(pid[0]) == child && Viewable(window)
                && (!title || Utf8Property(window, wmName, utf8) == *title)) {
                mapped = window;
                break;
            }
        }
        if (!mapped)
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        // WNOHANG returns 0 while the program runs, so the poll does not block.
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "map_timer: the program ended before mapping a window\n");
            return 1;
        }
    }
    if (!mapped) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::fprintf(stderr, "map_timer: no window within 30 s\n");
        return 1;
    }
    // Read before the size requests, so their round trips are not counted.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::string atMap = OuterSize(*mapped, extents);
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const std::string settled = OuterSize(*mapped, extents);
    // Must precede the kill, as the figure goes with the process; it covers the settling time too.
    const long peak = PeakKib(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::printf(
        "map_ms=%.1f peak_kib=%ld outer_at_map=%s outer_settled=%s\n", ms, peak, atMap.c_str(), settled.c_str());
    xcb_disconnect(g_x);
    return 0;
}
