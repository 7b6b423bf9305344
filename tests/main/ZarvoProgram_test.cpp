// Starts the real program on a display with a private set of user folders and a library named
// up front (so nothing is asked), finds its main window, photographs it, asks it to close the
// way a window manager does and checks that it ended cleanly with its settings saved.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/MemoryCap.h"
#include "main/ProgramSession.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

std::string readAll(const std::string& path) { return zarvo_test::readBytes(path); }

// The log file the run wrote (one per run in a fresh state folder).
std::string findLog(const std::string& stateHome) {
    const std::string dir = stateHome + "/zarvo/logs";
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.rfind("logFile-", 0) == 0)
                found = dir + "/" + name;
        }
        closedir(d);
    }
    return found;
}

bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<unsigned char*>(rgb.data() + size_t(y) * w * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// Whether the window says it is a dialog (the splash window and message boxes do).
bool isDialog(Display* dpy, Window win) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool dialog = false;
    if (XGetWindowProperty(dpy, win, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), 0, 16, False, XA_ATOM, &type,
                           &format, &items, &after, &data) == Success && data) {
        const Atom wanted = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        for (unsigned long i = 0; i < items; ++i)
            dialog = dialog || reinterpret_cast<Atom*>(data)[i] == wanted;
        XFree(data);
    }
    return dialog;
}

// Windows of the program may go while they are looked at (the splash window): such errors
// are ignored instead of ending the test.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Whether the window carries a 32 x 32 icon (two size words and the pixels): the main window
// does, the splash window does not.
bool hasIcon(Display* dpy, Window win) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* icon = nullptr;
    XGetWindowProperty(dpy, win, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 4096, False, AnyPropertyType, &type,
                       &format, &items, &after, &icon);
    if (icon)
        XFree(icon);
    return items >= 2u + 32u * 32u;
}

// The process that made the window (its _NET_WM_PID), or 0.
long windowPid(Display* dpy, Window win) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(dpy, win, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success && data) {
        if (items == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// Whether the window belongs to the process (any process when pid is 0): tests running side
// by side on one display do not take each other's windows.
bool ownedBy(Display* dpy, Window win, pid_t pid) { return pid <= 0 || windowPid(dpy, win) == pid; }

// A shown top-level window (not a dialog) whose title starts with the text, or 0.
Window findWindow(Display* dpy, const std::string& titleStart, pid_t pid = 0) {
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(dpy, children[i], &name) && name) {
            XWindowAttributes a;
            // The title names the program, after the edited file when there is one.
            const std::string title = name;
            const bool matches = title.rfind(titleStart, 0) == 0 || title.find(" - " + titleStart) != std::string::npos;
            if (matches && XGetWindowAttributes(dpy, children[i], &a) &&
                a.map_state == IsViewable && !isDialog(dpy, children[i]) && ownedBy(dpy, children[i], pid))
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// A shown message box of the program (its class "zarvo", no title of the program), or 0.
Window findMessageBox(Display* dpy, pid_t pid = 0) {
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        XWindowAttributes a;
        if (XGetClassHint(dpy, children[i], &hint)) {
            char* name = nullptr;
            const bool programTitle = XFetchName(dpy, children[i], &name) && name &&
                                      (std::string(name).rfind("Zarvo", 0) == 0 ||
                                       std::string(name).find(" - Zarvo") != std::string::npos);
            if (name)
                XFree(name);
            if (hint.res_name && std::string(hint.res_name) == "zarvo" && XGetWindowAttributes(dpy, children[i], &a) &&
                a.map_state == IsViewable && a.width > 50 && a.height > 30 && !programTitle &&
                ownedBy(dpy, children[i], pid))
                found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The window's picture as RGB rows, written as a PNG into the build folder.
std::vector<unsigned char> photograph(Display* dpy, Window win, const std::string& fileName, int& w, int& h) {
    std::vector<unsigned char> rgb;
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, win, &attr))
        return rgb;
    w = attr.width, h = attr.height;
    XImage* image = XGetImage(dpy, win, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image)
        return rgb;
    rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            unsigned char* o = &rgb[(size_t(y) * w + x) * 3];
            o[0] = (p >> 16) & 0xff, o[1] = (p >> 8) & 0xff, o[2] = p & 0xff;
        }
    XDestroyImage(image);
    EXPECT_TRUE(writePng(std::string(ZARVO_TEST_OUTPUT_DIR) + "/" + fileName, w, h, rgb));
    return rgb;
}

// Whether two pictures (rows of 32-bit pixels, height rows) differ by more than a blinking
// text cursor: a line at most 3 pixels wide and 40 high.
bool picturesDiffer(const char* a, const char* b, size_t aSize, size_t bSize, int height) {
    if (aSize != bSize || height <= 0)
        return true;
    if (std::memcmp(a, b, aSize) == 0)
        return false;
    const size_t stride = aSize / size_t(height);
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const size_t row = size_t(y) * stride;
        if (std::memcmp(a + row, b + row, stride) == 0)
            continue;
        for (size_t x = 0; x + 4 <= stride; x += 4)
            if (std::memcmp(a + row + x, b + row + x, 4) != 0) {
                x0 = std::min(x0, int(x / 4)), x1 = std::max(x1, int(x / 4));
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    return x1 - x0 >= 3 || y1 - y0 >= 40;
}

// Waits until the window's picture stays the same for a while (it has drawn itself).
void waitForSteadyWindow(Display* dpy, Window win, std::chrono::seconds limit = 60s) {
    int height = 0;
    auto picture = [&] {
        std::string bytes;
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, win, &a))
            if (XImage* image = XGetImage(dpy, win, 0, 0, a.width, a.height, AllPlanes, ZPixmap)) {
                bytes.assign(image->data, size_t(image->bytes_per_line) * image->height);
                height = image->height;
                XDestroyImage(image);
            }
        return bytes;
    };
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string shot = picture();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline && std::chrono::steady_clock::now() - since < 400ms) {
        std::this_thread::sleep_for(100ms);
        std::string now = picture();
        if (now.empty() || picturesDiffer(now.data(), shot.data(), now.size(), shot.size(), height)) {
            shot = std::move(now);
            since = std::chrono::steady_clock::now();
        }
    }
}

struct Child {
    pid_t pid = -1;
    int status = -1;
    // Waits for the end; false when it did not end in time.
    bool wait(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    ~Child() {
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
};

// Runs the program with the user folders inside root; stderr goes to a file there.
// The folder of the last program started: its logs tell the pictures' waits when the model is
// drawn completely.
std::string& startedRoot() {
    static std::string root;
    return root;
}

void start(Child& child, const std::string& root, const std::vector<std::string>& args,
           const std::string& library, bool withDisplay, const std::string& display = std::string(),
           const std::string& tag = std::string()) {
    startedRoot() = root;
    child.pid = fork();
    if (child.pid != 0)
        return;
    signal(SIGPIPE, SIG_DFL);
    zarvo_program_test::useUserFoldersIn(root);
    if (!library.empty())
        setenv("ZARVO_LIBRARY", library.c_str(), 1);
    // Each shown frame's render time, for the waits of the tests.
    setenv("ZARVO_TEST_RENDER_TIMES", (root + "/render-times.txt").c_str(), 0);
    if (!withDisplay)
        unsetenv("DISPLAY");
    else if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    if (FILE* err = std::freopen((root + "/stderr" + tag + ".txt").c_str(), "w", stderr))
        (void)err;
    if (FILE* out = std::freopen((root + "/stdout" + tag + ".txt").c_str(), "w", stdout))
        (void)out;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ZARVO_EXE));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZARVO_EXE, argv.data());
    _exit(127);
}

// Sends the close request a window manager sends.
void requestClose(Display* dpy, Window win) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, win, False, NoEventMask, &ev);
    XFlush(dpy);
}

// A library of three files: colours, one part and one primitive.
std::string makeTinyLibrary(const std::string& root) {
    const std::string lib = root + "/ldraw";
    for (const char* d : {"", "/parts", "/p"})
        mkdir((lib + d).c_str(), 0777);
    zarvo_test::writeBytes(lib + "/LDConfig.ldr",
                           "0 LDraw.org Configuration File\r\n0 Name: LDConfig.ldr\r\n"
                           "0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #808080\r\n"
                           "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333\r\n");
    zarvo_test::writeBytes(lib + "/parts/3001.dat",
                           "0 Brick 2 x 4\r\n0 Name: 3001.dat\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 box.dat\r\n");
    zarvo_test::writeBytes(lib + "/p/box.dat",
                           "0 Box\r\n0 Name: box.dat\r\n4 16 -1 0 -1 1 0 -1 1 0 1 -1 0 1\r\n");
    return lib;
}

struct EditAreaPicture;

constexpr bool kNeedsLDrawData = true;
constexpr bool kNoLDrawData = false;

// A run of the program in a test: the checks that skip it where it cannot run, the display it
// runs on and a fresh set of user folders.
class ZarvoProgram : public ::testing::Test {
protected:
    // Whether the test can run here; skips it when not. Asked in this order: the real LDraw data
    // (when needed), a plain build (sanitizerSkip: the skip's words, null when a sanitizer build
    // runs the test too) and xdotool (xdotoolSkip, null when the test sends no input).
    bool canRun(bool needsLDrawData, const char* sanitizerSkip = nullptr, const char* xdotoolSkip = nullptr);
    // canRun(), then a virtual X server of the test's own and the user folders.
    bool onOwnDisplay(bool needsLDrawData, const char* sanitizerSkip = nullptr, const char* xdotoolSkip = nullptr);
    // canRun(), then the display of the test run and the user folders.
    bool onTestDisplay(bool needsLDrawData);

    // A first start on the model over the real library, ended by SIGTERM once its window shows:
    // it writes the settings.
    void writeSettingsFirst(const std::string& model);
    // Puts the layout in place of the default main layout in the written settings.
    void replaceMainLayout(const std::string& layout);
    // Starts the program on the model over the real library and waits for its window (the end
    // state, when named, is written at the end).
    void editModel(const std::string& model, const std::string& endState = std::string());
    // Starts the program (library: named by the environment, empty for the stored one) and waits
    // for its main window, or for the window that names the model.
    void startProgram(const std::vector<std::string>& args, const std::string& library, std::chrono::seconds limit);
    void openModel(const std::string& model, const std::string& library, std::chrono::seconds limit);
    // The editing area once the model in the window is drawn and steady, or once a picture
    // shows what wanted accepts; the last picture in rgb (w x h), written as fileName.
    EditAreaPicture steadyModel(const std::string& fileName, std::chrono::seconds limit,
                                std::chrono::milliseconds every = 700ms);
    EditAreaPicture pictureOf(const std::string& fileName, std::chrono::seconds limit,
                              const std::function<bool(const EditAreaPicture&)>& wanted);
    // Closes the main window, expects a clean end and closes the display.
    void closeProgram();

    std::string data;  // the real LDraw data's folder, empty without it
    Child server;
    std::string display;
    Display* dpy = nullptr;
    std::optional<zarvo_test::TempDir> tmp;
    std::string root;
    Child child;
    Window win = 0;
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;

private:
    static bool skip(const std::string& why) {
        [&] { GTEST_SKIP() << why; }();
        return false;
    }
};

TEST_F(ZarvoProgram, StartsShowsItsWindowAndClosesCleanlyWithSettingsSaved) {
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName)
        GTEST_SKIP() << "no display (run under xvfb-run); skipping the program start";
    Display* dpy = XOpenDisplay(displayName);
    if (!dpy)
        GTEST_SKIP() << "the display " << displayName << " cannot be opened; skipping the program start";
    XSetErrorHandler(ignoreXErrors);

    zarvo_test::TempDir tmp;
    const std::string root = tmp.path();
    for (const char* d : {"/home", "/config", "/data", "/state", "/cache"})
        mkdir((root + d).c_str(), 0777);
    std::string library;
    const std::string data = zarvo_test::ldrawDataDir();
    if (!data.empty())
        library = data + "/library.zip";
    else
        library = makeTinyLibrary(root);
    const std::string model = root + "/tower.ldr";
    zarvo_test::writeBytes(model, "0 Tower\r\n0 Name: tower.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");

    Child child;
    start(child, root, {model}, library, true);
    ASSERT_GT(child.pid, 0);

    Window win = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!win && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child.pid, &child.status, WNOHANG) == child.pid) {
            child.pid = -1;
            FAIL() << "the program ended before its window appeared; stderr:\n" << readAll(root + "/stderr.txt");
        }
        win = findWindow(dpy, "Zarvo", child.pid);
        if (win && !hasIcon(dpy, win))
            win = 0;  // the splash window, or the main window before its icon is set
        if (!win)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(win, 0u) << "no window titled \"Zarvo ...\" appeared";
    char* title = nullptr;
    XFetchName(dpy, win, &title);
    EXPECT_STREQ(title, "Zarvo 1.6d");
    XFree(title);
    // The application icon (32 x 32 pixels: two size words and the pixels).
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* icon = nullptr;
    XGetWindowProperty(dpy, win, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 4096, False, AnyPropertyType, &type,
                       &format, &items, &after, &icon);
    EXPECT_GE(items, 2u + 32u * 32u) << "the window has no icon";
    if (icon)
        XFree(icon);

    // Photographed once the canvas has painted its windows and the splash window has gone from
    // in front of it (a sanitizer build takes its time). The default layout below the menu bar's
    // 34-pixel band: a left column 275 pixels wide split at 250 pixels into the colour bin and
    // the part bin, the editing area on the right, an editing window without a session in its background colour; both bins
    // are drawn in their background colour through the draw list.
    const int bar = 34;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    auto pixelIs = [&](int x, int y, int r, int g, int b) {
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
    };
    const auto paintDeadline = std::chrono::steady_clock::now() + 120s;
    do {
        std::this_thread::sleep_for(500ms);
        rgb = photograph(dpy, win, "zarvo_program_window.png", width, height);
        ASSERT_FALSE(rgb.empty());
    } while ((!pixelIs(width - 15, 80 + bar, 115, 140, 191) || pixelIs(width / 2, height - 5, 0, 0, 0) ||
              !pixelIs(137, 125, 77, 115, 166) || !pixelIs(137, 375, 77, 115, 166)) &&
             std::chrono::steady_clock::now() < paintDeadline);
    ASSERT_GE(width, 500);
    ASSERT_GE(height, 400);
    EXPECT_TRUE(pixelIs(width - 15, 80 + bar, 115, 140, 191)) << "no editing area at the top right, below the session toolbar (the model lies in the middle)";
    EXPECT_TRUE(pixelIs(137, 125, 77, 115, 166)) << "no colour bin at the top left";
    EXPECT_TRUE(pixelIs(137, 375, 77, 115, 166)) << "no part bin below it";
    EXPECT_FALSE(pixelIs(137, 250 + bar, 77, 115, 166)) << "no border between the two bins";
    EXPECT_FALSE(pixelIs(275, height / 2, 77, 115, 166) || pixelIs(275, height / 2, 115, 140, 191))
        << "no border between the column and the editing area";
    const unsigned char* mid = &rgb[(size_t(height / 2) * width + width / 2) * 3];
    const unsigned char* low = &rgb[(size_t(height - 5) * width + width / 2) * 3];
    EXPECT_FALSE(low[0] == mid[0] && low[1] == mid[1] && low[2] == mid[2]) << "no status panel below the canvas";
    EXPECT_FALSE(pixelIs(width / 2, height - 5, 0, 0, 0)) << "the status panel is not painted";

    requestClose(dpy, win);
    XCloseDisplay(dpy);

    ASSERT_TRUE(child.wait(120s)) << "the program did not end after the close request";
    child.pid = -1;
    ASSERT_TRUE(WIFEXITED(child.status)) << "ended by signal " << WTERMSIG(child.status);
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << readAll(root + "/stderr.txt");

    const std::string cfg = readAll(root + "/config/zarvo/config/main.cfg");
    EXPECT_NE(cfg.find("[general]"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("windowState="), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("[rendering]"), std::string::npos) << cfg;
    // The bins' leaves name the window state each window keeps.
    EXPECT_NE(cfg.find("mainLayout=[ver 275 [hor 250 [colBin 0] [partBin 1]] [editArea]]"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find(data.empty() ? "ldraw" : "library.zip"), std::string::npos) << "library not stored:\n" << cfg;
    // the editing manager's POV-Ray options, and our configuration set seeded into the data folder
    EXPECT_NE(cfg.find("[viewPovExport]"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("cfgSubName=default"), std::string::npos) << cfg;
    EXPECT_EQ(access((root + "/data/zarvo/povray/default/colors.pov").c_str(), F_OK), 0);

    const std::string log = readAll(findLog(root + "/state"));
    EXPECT_NE(log.find("Starting log for Zarvo 1.6d (Linux)."), std::string::npos);
    EXPECT_NE(log.find("Processing file name command line parameters."), std::string::npos);
    EXPECT_NE(log.find("tower.ldr"), std::string::npos);
    // The first tick found no hot-key file and wrote one with the defaults.
    EXPECT_NE(log.find("Saving hot key file \"" + root + "/config/zarvo/config/main.hkc\"."), std::string::npos);
    EXPECT_EQ(access((root + "/config/zarvo/config/main.hkc").c_str(), F_OK), 0);
    EXPECT_EQ(log.find("Should not happen"), std::string::npos);
    EXPECT_EQ(log.find("FATAL"), std::string::npos);
    EXPECT_EQ(log.find("| Error "), std::string::npos) << "a first start logs no error:\n" << log;
    std::istringstream lines(log);
    std::string line, last;
    while (std::getline(lines, line))
        if (!line.empty() && line != "\r")
            last = line;
    EXPECT_NE(last.find("Ending log for Zarvo 1.6d"), std::string::npos) << last;
}

// The GUI template chosen in "main.cfg" is loaded at start: the status panel shows its
// "statusBarBG" and "statusBarText"; colours the template leaves out keep their defaults.
TEST_F(ZarvoProgram, StartsWithTheChosenGuiTemplateAndColoursTheStatusPanel) {
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName)
        GTEST_SKIP() << "no display (run under xvfb-run); skipping the program start";
    Display* dpy = XOpenDisplay(displayName);
    if (!dpy)
        GTEST_SKIP() << "the display " << displayName << " cannot be opened; skipping the program start";
    XSetErrorHandler(ignoreXErrors);

    zarvo_test::TempDir tmp;
    const std::string root = tmp.path();
    for (const char* d : {"/home", "/config", "/config/zarvo", "/config/zarvo/config", "/data", "/data/zarvo",
                          "/data/zarvo/gui", "/data/zarvo/gui/brick", "/state", "/cache"})
        mkdir((root + d).c_str(), 0777);
    zarvo_test::writeBytes(root + "/config/zarvo/config/main.cfg",
                           "[guiTemplate]\r\nname=brick\r\n[editing]\r\ndefSteppingVersion=1\r\n");
    const std::string mainGui = root + "/data/zarvo/gui/brick/main.gui";
    zarvo_test::writeBytes(mainGui, "[colors]\r\nstatusBarBG=0.8 0.2 0.1\r\nstatusBarText=1 1 0\r\n");

    Child child;
    start(child, root, {}, makeTinyLibrary(root), true);
    ASSERT_GT(child.pid, 0);
    Window win = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!win && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child.pid, &child.status, WNOHANG) == child.pid) {
            child.pid = -1;
            FAIL() << "the program ended before its window appeared; stderr:\n" << readAll(root + "/stderr.txt");
        }
        win = findWindow(dpy, "Zarvo", child.pid);
        if (win && !hasIcon(dpy, win))
            win = 0;
        if (!win)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(win, 0u) << "no window titled \"Zarvo ...\" appeared";

    // The panel is the bottom strip; its text (render time, hint, grid position) in yellow.
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    auto near = [&](int x, int y, int r, int g, int b) {
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
    };
    auto yellowInPanel = [&] {
        int n = 0;
        for (int y = height - 30; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += near(x, y, 255, 255, 0) ? 1 : 0;
        return n;
    };
    const auto paintDeadline = std::chrono::steady_clock::now() + 120s;
    do {
        std::this_thread::sleep_for(500ms);
        rgb = photograph(dpy, win, "zarvo_program_gui_template.png", width, height);
        ASSERT_FALSE(rgb.empty());
    } while ((!near(2, height - 3, 204, 51, 25) || yellowInPanel() < 20) &&
             std::chrono::steady_clock::now() < paintDeadline);
    ASSERT_GE(height, 100);
    EXPECT_TRUE(near(2, height - 3, 204, 51, 25)) << "the status panel is not in \"statusBarBG\"";
    EXPECT_TRUE(near(width - 3, height - 3, 204, 51, 25)) << "the status panel does not span the window";
    EXPECT_GE(yellowInPanel(), 20) << "no status text in \"statusBarText\"";
    EXPECT_FALSE(near(width / 2 + 100, height / 2, 204, 51, 25)) << "the canvas took the status colour";

    requestClose(dpy, win);
    XCloseDisplay(dpy);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after the close request";
    child.pid = -1;
    ASSERT_TRUE(WIFEXITED(child.status));
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << readAll(root + "/stderr.txt");

    const std::string log = readAll(findLog(root + "/state"));
    EXPECT_NE(log.find("Loading GUI template file \"" + mainGui + "\""), std::string::npos) << log;
    EXPECT_EQ(log.find("Could not open or read from file."), std::string::npos) << log;
    EXPECT_EQ(log.find("Should not happen"), std::string::npos);
    // the template folder is watched once the program has started
    EXPECT_NE(log.find(root + "/data/zarvo/gui/brick"), std::string::npos);
}

TEST_F(ZarvoProgram, WithoutADisplayItSaysSoAndEndsWithAnError) {
    zarvo_test::TempDir tmp;
    const std::string root = tmp.path();
    for (const char* d : {"/home", "/config", "/data", "/state", "/cache"})
        mkdir((root + d).c_str(), 0777);
    Child child;
    start(child, root, {}, std::string(), false);
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(child.wait(60s));
    child.pid = -1;
    ASSERT_TRUE(WIFEXITED(child.status));
    EXPECT_EQ(WEXITSTATUS(child.status), 1);
    EXPECT_NE(readAll(root + "/stderr.txt").find("needs an X display"), std::string::npos);
    EXPECT_TRUE(findLog(root + "/state").empty());  // nothing started, nothing logged
}

// A virtual X server of the test's own (extra: its further options), or null.
Display* privateDisplay(Child& server, std::string& display, const std::vector<std::string>& extra = {});

// On a display without OpenGL (a virtual X server without its GLX extension) the program says
// so in a message box and on its error stream, saves what it has and ends with an error status.
TEST_F(ZarvoProgram, WithoutOpenGLItSaysSoSavesAndEndsWithAnError) {
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "Xvfb not installed; skipping the start without OpenGL";
    Child server;
    std::string display;
    Display* dpy = privateDisplay(server, display, {"-extension", "GLX"});
    if (!dpy) {
        if (server.pid > 0)
            kill(server.pid, SIGTERM);
        GTEST_SKIP() << "a virtual X server without OpenGL could not be started here; skipping the start without "
                        "OpenGL";
    }

    zarvo_test::TempDir tmp;
    const std::string root = tmp.path();
    for (const char* d : {"/home", "/config", "/data", "/state", "/cache"})
        mkdir((root + d).c_str(), 0777);
    Child child;
    start(child, root, {}, makeTinyLibrary(root), true, display);
    ASSERT_GT(child.pid, 0);
    Window box = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!box && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child.pid, &child.status, WNOHANG) == child.pid) {
            child.pid = -1;
            FAIL() << "the program ended without its message; stderr:\n" << readAll(root + "/stderr.txt");
        }
        box = findMessageBox(dpy, child.pid);
        if (!box)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_NE(box, 0u) << "no message box appeared";
    waitForSteadyWindow(dpy, box);
    int w = 0, h = 0;
    photograph(dpy, box, "zarvo_no_opengl_message.png", w, h);
    EXPECT_EQ(findWindow(dpy, "Zarvo", child.pid), 0u);  // no main window without OpenGL
    requestClose(dpy, box);
    XCloseDisplay(dpy);
    ASSERT_TRUE(child.wait(60s)) << "the program did not end after its message";
    child.pid = -1;
    ASSERT_TRUE(WIFEXITED(child.status));
    EXPECT_NE(WEXITSTATUS(child.status), 0);
    EXPECT_NE(readAll(root + "/stderr.txt").find("FATAL: OpenGL not available."), std::string::npos);
    EXPECT_NE(readAll(root + "/config/zarvo/config/main.cfg").find("[general]"), std::string::npos);
    const std::string log = readAll(findLog(root + "/state"));
    EXPECT_NE(log.find("offers no OpenGL"), std::string::npos);
    EXPECT_NE(log.find("Ending log for Zarvo 1.6d"), std::string::npos);
    kill(server.pid, SIGTERM);
}

// ---- the start-up's options, failures, hand-over and signals ----

// How "main.cfg" names the library folder as the official library.
std::string officialLine(std::string folder) {
    for (char& c : folder)
        c = c == '/' ? '\\' : c;
    return "off->" + folder + "\\->";
}

// A fresh set of user folders inside the temporary folder.
std::string freshRoot(zarvo_test::TempDir& tmp) {
    const std::string root = tmp.path();
    for (const char* d : {"/home", "/config", "/data", "/state", "/cache"})
        mkdir((root + d).c_str(), 0777);
    return root;
}

// Settings under root that start new editing views from the right perspective angle (the
// screen positions of some tests are worked out for it).
void startFromTheRightViewAngle(const std::string& root) {
    mkdir((root + "/config/zarvo").c_str(), 0777);
    mkdir((root + "/config/zarvo/config").c_str(), 0777);
    zarvo_test::writeBytes(root + "/config/zarvo/config/main.cfg",
                           "[editing]\ndefSteppingVersion=1\nleftViewAngleIsDef=false\n");
}

// The display of the test run, or null (the caller skips).
Display* openTestDisplay() {
    const char* name = std::getenv("DISPLAY");
    Display* dpy = name && *name ? XOpenDisplay(name) : nullptr;
    if (dpy)
        XSetErrorHandler(ignoreXErrors);
    return dpy;
}

// Polls until found() answers a window, the program ends (0) or the time is up (0).
template <class Find>
Window waitFor(Child& child, Find found, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child.pid, &child.status, WNOHANG) == child.pid) {
            child.pid = -1;
            return 0;
        }
        if (Window w = found())
            return w;
        std::this_thread::sleep_for(100ms);
    }
    return 0;
}

Window mainWindowOf(Display* dpy, pid_t pid) {
    Window w = findWindow(dpy, "Zarvo", pid);
    return w && hasIcon(dpy, w) ? w : 0;
}

// Whether win is the only shown top-level window of the process (its splash has gone).
bool onlyWindowShown(Display* dpy, pid_t pid, Window win) {
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &count))
        return false;
    bool only = true;
    for (unsigned i = 0; i < count && only; ++i) {
        XWindowAttributes a;
        if (children[i] != win && XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable &&
            windowPid(dpy, children[i]) == pid)
            only = false;
    }
    if (children)
        XFree(children);
    return only;
}

// Closes a dialog the way a window manager does and waits until it has gone, so the next
// look finds the next dialog and not this one again.
// A request that comes before the dialog listens is sent again.
void closeDialog(Display* dpy, Window box, pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    auto next = std::chrono::steady_clock::now();
    while (findMessageBox(dpy, pid) == box && std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() >= next) {
            requestClose(dpy, box);
            XFlush(dpy);
            next = std::chrono::steady_clock::now() + 2s;
        }
        std::this_thread::sleep_for(100ms);
    }
}

// Closes the main window and expects a clean end.
void closeAndExpectCleanEnd(Display* dpy, Child& child, Window win, const std::string& root,
                            const std::string& tag = std::string()) {
    requestClose(dpy, win);
    XFlush(dpy);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after the close request";
    child.pid = -1;
    ASSERT_TRUE(WIFEXITED(child.status)) << "ended by signal " << WTERMSIG(child.status);
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << readAll(root + "/stderr" + tag + ".txt");
}

// Every log file of the runs, one after the other.
std::string allLogs(const std::string& stateHome) {
    const std::string dir = stateHome + "/zarvo/logs";
    std::string text;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind("logFile-", 0) == 0)
                text += readAll(dir + "/" + e->d_name);
        closedir(d);
    }
    return text;
}

// Whether the text appears in a log within the time.
bool logShows(const std::string& root, const std::string& text, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        if (allLogs(root + "/state").find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(200ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

TEST_F(ZarvoProgram, HelpVersionAndUnknownOptionsEndAtOnce) {
    zarvo_test::TempDir tmp;
    const std::string root = freshRoot(tmp);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string file, text;
    } cases[] = {
        {{"--help"}, 0, "stdout", "--library"},
        {{"-h"}, 0, "stdout", "ZARVO_LIBRARY"},
        {{"--version"}, 0, "stdout", "Zarvo 1.6d\n"},
        {{"--bogus", "--help"}, 2, "stderr", "Unknown long option 'bogus'"},
    };
    for (const Case& c : cases) {
        Child child;
        start(child, root, c.args, std::string(), false);  // no display needed
        ASSERT_TRUE(child.wait(60s));
        child.pid = -1;
        ASSERT_TRUE(WIFEXITED(child.status)) << c.args[0];
        EXPECT_EQ(WEXITSTATUS(child.status), c.status) << c.args[0];
        EXPECT_NE(readAll(root + "/" + c.file + ".txt").find(c.text), std::string::npos)
            << c.args[0] << ": " << readAll(root + "/" + c.file + ".txt");
    }
}

// SIGTERM ends the program like a close that asks nothing: settings and window state saved,
// the log closed, the hand-over socket and lock removed, status 0. A first start with a valid
// unpacked library logs no error and watches the library's root folder.
TEST_F(ZarvoProgram, SigtermClosesTheProgramAndSavesItsSettings) {
    if (!onTestDisplay(kNoLDrawData))
        return;
    const std::string lib = makeTinyLibrary(root);
    start(child, root, {}, lib, true);
    ASSERT_GT(child.pid, 0);
    ASSERT_NE(waitFor(child, [&] { return mainWindowOf(dpy, child.pid); }, 120s), 0u) << readAll(root + "/stderr.txt");
    ASSERT_TRUE(logShows(root, "Adding \"" + lib + "/\" to file change watch list. | done (succes).", 60s));
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end on SIGTERM";
    child.pid = -1;
    ASSERT_TRUE(WIFEXITED(child.status)) << "ended by signal " << WTERMSIG(child.status);
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
    const std::string cfg = readAll(root + "/config/zarvo/config/main.cfg");
    EXPECT_NE(cfg.find("windowState="), std::string::npos) << cfg;
    EXPECT_NE(cfg.find(officialLine(lib)), std::string::npos) << cfg;
    const std::string log = readAll(findLog(root + "/state"));
    EXPECT_NE(log.find("Ending on signal 15 (SIGTERM)."), std::string::npos);
    EXPECT_NE(log.find("Ending log for Zarvo 1.6d"), std::string::npos);
    EXPECT_EQ(log.find("| Error "), std::string::npos) << log;
    // Nothing of the hand-over is left behind.
    std::vector<std::string> left;
    if (DIR* d = opendir((root + "/run/zarvo").c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                left.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_TRUE(left.empty()) << left.front();

    // With a message open the dialog's loop holds the event loop: the end does not wait for it.
    // The first connection stays open: a virtual server resets when its last client leaves and
    // refuses connections meanwhile.
    Display* again = dpy;
    Child second;
    start(second, root, {root + "/gone.ldr"}, std::string(), true, std::string(), "2");
    ASSERT_NE(waitFor(second, [&] { return findMessageBox(again, second.pid); }, 120s), 0u) << readAll(root + "/stderr2.txt");
    kill(second.pid, SIGTERM);
    ASSERT_TRUE(second.wait(60s)) << "SIGTERM did not end the program while its message was open";
    second.pid = -1;
    XCloseDisplay(again);
    ASSERT_TRUE(WIFEXITED(second.status));
    EXPECT_EQ(WEXITSTATUS(second.status), 0);
    EXPECT_TRUE(logShows(root, "A dialog is open: ending without waiting for it.", 1s));
}

// A part whose snap metas include, on a 256 x 256 grid, a part that includes another the same
// way (4.3 G line visits uncut) is prepared on a worker while the program starts: SIGTERM still
// ends it about as soon as a plain part's model ends.
TEST_F(ZarvoProgram, SigtermEndsTheProgramWhileAWorkerExpandsNestedSnapIncludes) {
    if (!onTestDisplay(kNoLDrawData))
        return;
    const std::string lib = makeTinyLibrary(root);
    zarvo_test::writeBytes(lib + "/parts/leaf.dat", "0 Leaf\r\n0 Name: leaf.dat\r\n0 nothing\r\n");
    zarvo_test::writeBytes(lib + "/parts/mid.dat",
                           "0 Mid\r\n0 Name: mid.dat\r\n0 !ZARVO SNAP_INCL [ref=leaf.dat] [grid=256 256 20 20]\r\n");
    zarvo_test::writeBytes(lib + "/parts/top.dat",
                           "0 Top\r\n0 Name: top.dat\r\n4 16 -1 0 -1 1 0 -1 1 0 1 -1 0 1\r\n"
                           "0 !ZARVO SNAP_INCL [ref=mid.dat] [grid=256 256 20 20]\r\n");
    // Milliseconds from SIGTERM to the end of a start with a model of that part.
    // SIGTERM goes as soon as the log shows the preparation of prepped (a file of the library).
    auto endingTime = [&](const char* part, const char* prepped, const std::string& tag) -> long long {
        const std::string model = root + "/model" + tag + ".ldr";
        zarvo_test::writeBytes(model, "0 Model\r\n0 Name: model.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 " + std::string(part) +
                                          "\r\n");
        Child child;
        start(child, root, {model}, lib, true, std::string(), tag);
        EXPECT_GT(child.pid, 0);
        if (waitFor(child, [&] { return mainWindowOf(dpy, child.pid); }, 120s) == 0u) {
            ADD_FAILURE() << readAll(root + "/stderr" + tag + ".txt");
            return -1;
        }
        EXPECT_TRUE(logShows(root, "render prep | " + lib + "/" + prepped + " | Starting", 60s));
        const auto sent = std::chrono::steady_clock::now();
        kill(child.pid, SIGTERM);
        if (!child.wait(120s)) {
            ADD_FAILURE() << "the program did not end on SIGTERM";
            return -1;
        }
        const auto took = std::chrono::steady_clock::now() - sent;
        child.pid = -1;
        EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << part;
        return std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    };
    const long long plain = endingTime("3001.dat", "p/box.dat", "1");
    const long long nested = endingTime("top.dat", "parts/top.dat", "2");
    XCloseDisplay(dpy);
    ASSERT_GE(plain, 0);
    ASSERT_GE(nested, 0);
    // Uncut, the worker would run for minutes; a loaded machine (or the sanitizer build) may
    // stretch both endings, so the margin (ten seconds at least) grows with the plain ending.
    EXPECT_LE(nested, plain + std::max(10000LL, 2 * plain)) << "ms from SIGTERM to the end: plain part " << plain
                                                       << ", nested includes " << nested;
    std::printf("SIGTERM to end: plain part %lld ms, nested includes %lld ms\n", plain, nested);
    // The worker was expanding them, and cut the work.
    EXPECT_TRUE(logShows(root, "SNAP_INCL usage needs more than 4000000 steps, the rest is skipped.", 1s));
}

// SIGTERM while the program is still starting (its log just begun, the managers being made):
// the start-up stops at its next step, before OpenGL is started, and the program ends with
// status 0 and says why; the cut start-up saves nothing.
TEST_F(ZarvoProgram, SigtermDuringTheStartUpEndsItAtItsNextStep) {
    if (!onTestDisplay(kNoLDrawData))
        return;
    const std::string lib = makeTinyLibrary(root);
    const std::string model = root + "/model.ldr";
    zarvo_test::writeBytes(model, "0 Model\r\n0 Name: model.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    start(child, root, {model}, lib, true);
    ASSERT_GT(child.pid, 0);
    // The signal watcher is installed before the log starts.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    bool ended = false;
    while (findLog(root + "/state").empty() && std::chrono::steady_clock::now() < deadline &&
           !(ended = waitpid(child.pid, &child.status, WNOHANG) == child.pid))
        std::this_thread::sleep_for(2ms);
    if (ended)
        child.pid = -1;
    ASSERT_FALSE(ended) << "the program ended before its log began: " << readAll(root + "/stderr.txt");
    const auto sent = std::chrono::steady_clock::now();
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end on SIGTERM";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    child.pid = -1;
    ASSERT_TRUE(WIFEXITED(child.status)) << "ended by signal " << WTERMSIG(child.status);
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
    const std::string log = readAll(findLog(root + "/state"));
    EXPECT_NE(log.find("Ending on signal 15 (SIGTERM)."), std::string::npos) << log;
    EXPECT_EQ(log.find("Initializing render manager"), std::string::npos) << "the start-up ran on:\n" << log;
    EXPECT_TRUE(readAll(root + "/config/zarvo/config/main.cfg").find("windowState=") == std::string::npos);
    std::printf("SIGTERM during the start-up to the end: %lld ms\n", static_cast<long long>(took.count()));
}

// A missing model and a folder given as a model are each shown in a message and said on the
// error stream; the folder never enters the recent files.
TEST_F(ZarvoProgram, AMissingModelAndAFolderAreShownToTheUser) {
    if (!onTestDisplay(kNoLDrawData))
        return;
    const std::string folder = root + "/models.ldr";
    mkdir(folder.c_str(), 0777);
    start(child, root, {root + "/gone.ldr", folder}, makeTinyLibrary(root), true);
    ASSERT_GT(child.pid, 0);
    Window box = waitFor(child, [&] { return findMessageBox(dpy, child.pid); }, 120s);
    ASSERT_NE(box, 0u) << "no message for the missing model; stderr:\n" << readAll(root + "/stderr.txt");
    waitForSteadyWindow(dpy, box);
    photograph(dpy, box, "zarvo_missing_model_message.png", w, h);
    closeDialog(dpy, box, child.pid);
    Window second = waitFor(child, [&] { return findMessageBox(dpy, child.pid); }, 60s);
    ASSERT_NE(second, 0u) << "no message for the folder";
    closeDialog(dpy, second, child.pid);
    win = waitFor(child, [&] { return mainWindowOf(dpy, child.pid); }, 60s);
    ASSERT_NE(win, 0u);
    closeProgram();
    const std::string err = readAll(root + "/stderr.txt");
    EXPECT_NE(err.find("Could not find \"" + root + "/gone.ldr\"."), std::string::npos) << err;
    EXPECT_NE(err.find("\"" + folder + "\" is a folder, not an LDraw file."), std::string::npos) << err;
    EXPECT_EQ(readAll(root + "/config/zarvo/config/main.cfg").find("models.ldr"), std::string::npos);
}

// A cancelled first-start question leaves no official library: the next start says so and
// asks again, and the library option then sets it and stores it.
TEST_F(ZarvoProgram, TheLibraryOptionWorksAfterACancelledQuestion) {
    if (!onTestDisplay(kNoLDrawData))
        return;
    const std::string lib = makeTinyLibrary(root);
    for (int run = 0; run < 2; ++run) {
        const std::string tag = std::to_string(run);
        Child child;
        start(child, root, {}, std::string(), true, std::string(), tag);
        ASSERT_GT(child.pid, 0);
        const int dialogs = run == 0 ? 1 : 2;  // the question; then the message and the question
        for (int i = 0; i < dialogs; ++i) {
            Window box = waitFor(child, [&] { return findMessageBox(dpy, child.pid); }, 120s);
            ASSERT_NE(box, 0u) << "run " << run << ", dialog " << i << ": " << readAll(root + "/stderr" + tag + ".txt");
            closeDialog(dpy, box, child.pid);
        }
        Window win = waitFor(child, [&] { return mainWindowOf(dpy, child.pid); }, 120s);
        ASSERT_NE(win, 0u);
        closeAndExpectCleanEnd(dpy, child, win, root, tag);
    }
    EXPECT_NE(readAll(root + "/stderr1.txt").find("No official LDraw library is set up. Please locate it."),
              std::string::npos);
    start(child, root, {"--library", lib}, std::string(), true, std::string(), "2");
    win = waitFor(child, [&] { return mainWindowOf(dpy, child.pid); }, 120s);
    ASSERT_NE(win, 0u) << readAll(root + "/stderr2.txt");
    EXPECT_EQ(findMessageBox(dpy, child.pid), 0u) << "nothing is asked with the option";
    closeAndExpectCleanEnd(dpy, child, win, root, "2");
    XCloseDisplay(dpy);
    EXPECT_NE(readAll(root + "/config/zarvo/config/main.cfg").find(officialLine(lib)), std::string::npos)
        << readAll(root + "/config/zarvo/config/main.cfg");
}

// A second start hands its model to the running one, says so and ends with status 0; the
// running one, still asking for its library, opens the model once the question is over.
TEST_F(ZarvoProgram, AHandOverEndsWithStatusZeroAndTheFileOpensAfterTheQuestion) {
    if (!onTestDisplay(kNoLDrawData))
        return;
    const std::string model = root + "/tower.ldr";
    zarvo_test::writeBytes(model, "0 Tower\r\n0 Name: tower.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    Child first;
    start(first, root, {}, std::string(), true, std::string(), "a");
    Window question = waitFor(first, [&] { return findMessageBox(dpy, first.pid); }, 120s);
    ASSERT_NE(question, 0u) << readAll(root + "/stderra.txt");

    Child second;
    start(second, root, {model, root + "/gone.ldr"}, std::string(), true, std::string(), "b");
    ASSERT_TRUE(second.wait(60s)) << "the second start did not end";
    second.pid = -1;
    ASSERT_TRUE(WIFEXITED(second.status));
    EXPECT_EQ(WEXITSTATUS(second.status), 0) << readAll(root + "/stderrb.txt");
    EXPECT_EQ(readAll(root + "/stdoutb.txt"), "Zarvo is already running: handed the start over to it.\n");
    EXPECT_NE(readAll(root + "/stderrb.txt").find("The running Zarvo did not take \"" + root + "/gone.ldr\".\n"),
              std::string::npos);
    ASSERT_TRUE(logShows(root, "Another Zarvo instance wants us to open", 30s));
    EXPECT_FALSE(logShows(root, "Loading \"" + model + "\".", 1s)) << "opened while the question was open";

    closeDialog(dpy, question, first.pid);
    win = waitFor(first, [&] { return mainWindowOf(dpy, first.pid); }, 120s);
    ASSERT_NE(win, 0u);
    EXPECT_TRUE(logShows(root, "Loading \"" + model + "\".", 30s));
    closeAndExpectCleanEnd(dpy, first, win, root, "a");
    XCloseDisplay(dpy);
}

// A library named by the environment that cannot be opened is shown, not stored, and the
// first-start question still comes.
TEST_F(ZarvoProgram, ACorruptNamedLibraryIsShownAndNeverStored) {
    if (!onTestDisplay(kNoLDrawData))
        return;
    const std::string zip = root + "/complete.zip";
    zarvo_test::writeBytes(zip, "PK\x03\x04 not an archive at all");
    start(child, root, {}, zip, true);
    for (int i = 0; i < 2; ++i) {  // the message, then the question
        Window box = waitFor(child, [&] { return findMessageBox(dpy, child.pid); }, 120s);
        ASSERT_NE(box, 0u) << "dialog " << i << ": " << readAll(root + "/stderr.txt");
        closeDialog(dpy, box, child.pid);
    }
    win = waitFor(child, [&] { return mainWindowOf(dpy, child.pid); }, 60s);
    ASSERT_NE(win, 0u);
    closeProgram();
    EXPECT_NE(readAll(root + "/stderr.txt")
                  .find("The LDraw library \"" + zip +
                        "\" cannot be opened: it is not a zip archive or it is damaged. It was named by "
                        "ZARVO_LIBRARY and is not used."),
              std::string::npos)
        << readAll(root + "/stderr.txt");
    EXPECT_EQ(readAll(root + "/config/zarvo/config/main.cfg").find("complete.zip"), std::string::npos);
}

}  // namespace

// A model named on the command line opens as the current edit session and the window title
// names its file.
TEST_F(ZarvoProgram, AModelOnTheCommandLineIsEditedAndNamedInTheTitle) {
    if (!onTestDisplay(kNeedsLDrawData))
        return;
    const std::string model = root + "/model.ldr";
    zarvo_test::writeBytes(model,
                           "0 FILE model.ldr\r\n0 Model\r\n0 Name: model.ldr\r\n"
                           "1 4 0 0 0 1 0 0 0 1 0 0 0 1 wing.ldr\r\n"
                           "0 FILE wing.ldr\r\n0 Wing\r\n0 Name: wing.ldr\r\n"
                           "1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    start(child, root, {"--library", data + "/library.zip", model}, std::string(), true);
    ASSERT_GT(child.pid, 0);
    // The title starts with the file's path, then the program's name.
    win = waitFor(child, [&] { return findWindow(dpy, model + " - Zarvo", child.pid); }, 180s);
    std::string title;
    if (Window w = findWindow(dpy, "", child.pid)) {
        char* name = nullptr;
        if (XFetchName(dpy, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    ASSERT_NE(win, 0u) << "title \"" << title << "\"; " << readAll(root + "/stderr.txt");
    EXPECT_EQ(findMessageBox(dpy, child.pid), 0u);
    closeProgram();
    // The model loads once, on the workers, while OpenGL starts: its load is logged before
    // the renderer's platform line.
    const std::string log = findLog(root + "/state");
    const std::string text = readAll(log);
    const std::string loadLine = "LDraw file load | " + model + " | Starting";
    const size_t load = text.find(loadLine);
    const size_t gl = text.find("OpenGL platform information");
    ASSERT_NE(load, std::string::npos) << log;
    ASSERT_NE(gl, std::string::npos) << log;
    EXPECT_LT(load, gl);
    EXPECT_EQ(text.find(loadLine, load + 1), std::string::npos) << "the model was loaded twice";
}

// A virtual X server of the test's own (parallel program tests share the run's display, and
// their windows would take a scripted drag); null when none could be started.
namespace {

Display* privateDisplay(Child& server, std::string& display, const std::vector<std::string>& extra) {
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        return nullptr;
    // A server that dies under Xlib's feet must fail the test with a message, not end the
    // test program silently.
    signal(SIGPIPE, SIG_IGN);
    Display* dpy = nullptr;
    for (int attempt = 0; attempt < 5 && !dpy; ++attempt) {
        if (server.pid > 0) {
            kill(server.pid, SIGTERM);
            server.wait(10s);
            server.pid = -1;
            std::this_thread::sleep_for(200ms);
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return nullptr;
        server.pid = fork();
        if (server.pid == 0) {
            signal(SIGPIPE, SIG_DFL);
            fcntl(fds[1], F_SETFD, 0);
            const std::string fd = std::to_string(fds[1]);
            std::vector<const char*> argv{"Xvfb", "-displayfd", fd.c_str()};
            for (const std::string& a : extra)
                argv.push_back(a.c_str());
            // Without -noreset the server starts over when its last client leaves and names its
            // display again, to a pipe nobody reads any more: it dies of that.
            for (const char* a : {"-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"})
                argv.push_back(a);
            argv.push_back(nullptr);
            execv("/usr/bin/Xvfb", const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(fds[1]);
        if (server.pid < 0) {
            close(fds[0]);
            continue;
        }
        // A server that neither names its display nor ends (it may wait for a display lock
        // under load) is given up after a while, not waited for.
        // The server writes the number and the line end apart: the pipe stays open until the
        // line end came, or the server dies of writing it.
        std::string number;
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
            pollfd ready{fds[0], POLLIN, 0};
            const int n = poll(&ready, 1, 1000);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            if (n == 0)
                continue;
            char buf[32];
            const ssize_t got = read(fds[0], buf, sizeof buf);
            if (got <= 0)
                break;
            number.append(buf, size_t(got));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos || number.size() < 2) {
            std::fprintf(stderr, "virtual X server attempt %d named no display\n", attempt + 1);
            continue;
        }
        display = ":" + number.substr(0, number.find('\n'));
        dpy = XOpenDisplay(display.c_str());
        if (!dpy)
            std::fprintf(stderr, "virtual X server attempt %d: display %s did not open\n", attempt + 1,
                         display.c_str());
    }
    if (dpy)
        XSetErrorHandler(ignoreXErrors);
    return dpy;
}

}  // namespace

namespace {

// The editing area in a picture of the main window: the rectangle of its background colour
// (the most frequent colour right of the bins) and the box of the pixels inside it that differ
// from that colour (the model).
struct EditAreaPicture {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;           // the area
    int mx0 = 1 << 30, my0 = 1 << 30, mx1 = -1, my1 = -1;  // the model's box
    long modelPixels = 0;
    long areaPixels() const { return long(x1 - x0 + 1) * (y1 - y0 + 1); }
    int modelPixelsIn(const std::vector<unsigned char>& rgb, int w, int qx0, int qy0, int qx1, int qy1) const {
        int n = 0;
        for (int y = qy0; y <= qy1; ++y)
            for (int x = qx0; x <= qx1; ++x)
                n += differs(&rgb[(size_t(y) * w + x) * 3]) ? 1 : 0;
        return n;
    }
    bool differs(const unsigned char* p) const {
        return std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 30;
    }
    unsigned char bg[3] = {0, 0, 0};
};

EditAreaPicture analyseEditArea(const std::vector<unsigned char>& rgb, int w, int h) {
    EditAreaPicture a;
    std::map<unsigned, long> counts;
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            ++counts[(unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]];
        }
    unsigned best = 0;
    long bestCount = -1;
    for (const auto& [colour, n] : counts)
        if (n > bestCount)
            best = colour, bestCount = n;
    a.bg[0] = (best >> 16) & 0xff, a.bg[1] = (best >> 8) & 0xff, a.bg[2] = best & 0xff;
    a.x0 = w, a.y0 = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            if (p[0] == a.bg[0] && p[1] == a.bg[1] && p[2] == a.bg[2]) {
                a.x0 = std::min(a.x0, x), a.x1 = std::max(a.x1, x);
                a.y0 = std::min(a.y0, y), a.y1 = std::max(a.y1, y);
            }
        }
    // The document info icon floats in the area's bottom-right corner (32 pixels, 10 in), the
    // collapsed session toolbar (one line) in its top-right corner.
    const auto onIcon = [&](int x, int y) {
        return (x >= a.x1 - 42 && y >= a.y1 - 42) || (x > (a.x0 + a.x1) / 2 && y <= a.y0 + 42);
    };
    for (int y = a.y0; y <= a.y1; ++y)
        for (int x = a.x0; x <= a.x1; ++x)
            if (!onIcon(x, y) && a.differs(&rgb[(size_t(y) * w + x) * 3])) {
                ++a.modelPixels;
                a.mx0 = std::min(a.mx0, x), a.mx1 = std::max(a.mx1, x);
                a.my0 = std::min(a.my0, y), a.my1 = std::max(a.my1, y);
            }
    return a;
}

bool xdotool(const std::string& display, const std::string& args) {
    return std::system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// A key for a dialog. Without a window manager nothing but the program gives the dialog the
// keyboard, and a busy program may not have done so yet: the key would go to the window below.
void keyToDialog(Display* dpy, const std::string& display, Window dialog, const std::string& key) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, dialog, &a) && a.map_state == IsViewable)
        XSetInputFocus(dpy, dialog, RevertToParent, CurrentTime);
    XSync(dpy, False);
    xdotool(display, "key " + key);
}

std::string moveTo(Window win, int x, int y) {
    return "mousemove --window " + std::to_string(win) + " " + std::to_string(x) + " " + std::to_string(y);
}

// Starts the program on the model over the library on the private display and answers its
// main window once the title names the model (0 when none came).
Window startEditing(Child& child, const std::string& root, const std::string& library, const std::string& model,
                    Display* dpy, const std::string& display) {
    start(child, root, {"--library", library, model}, std::string(), true, display);
    if (child.pid <= 0)
        return 0;
    return waitFor(child, [&] { return findWindow(dpy, model + " - Zarvo", child.pid); }, 180s);
}

// What the program shows in answer to an input: the frames of its view (the lines of the file
// ZARVO_TEST_RENDER_TIMES names; start() names one in the program's folder) and, given the
// private display, any change on its screen (menus, dialogs, panels).
struct ShownFrames {
    std::string file;
    Display* dpy = nullptr;
    // How long nothing may change before the answer counts as complete.
    std::chrono::milliseconds quiet = 2000ms;
    // How long the first frame or change may take to come.
    std::chrono::milliseconds first = 120s;
    // How long the frames and changes may go on (some views of a small model keep drawing).
    std::chrono::milliseconds longest = 120s;
    size_t count() const {
        const std::string text = readAll(file);
        return size_t(std::count(text.begin(), text.end(), '\n'));
    }
    // The picture of the screen, or of the program's dialog while one is shown (the view keeps
    // drawing behind a dialog: its frames do not count then). A header names which and its height.
    std::string screen() const {
        std::string bytes;
        if (!dpy)
            return bytes;
        const Window dialog = findMessageBox(dpy);
        const Window shown = dialog ? dialog : DefaultRootWindow(dpy);
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, shown, &a))
            return bytes;
        if (XImage* image = XGetImage(dpy, shown, 0, 0, a.width, a.height, AllPlanes, ZPixmap)) {
            char header[kHeader] = {};
            std::snprintf(header, sizeof header, "%c %lx %d", dialog ? 'D' : 'S', shown, image->height);
            bytes.assign(header, kHeader);
            bytes.append(image->data, size_t(image->bytes_per_line) * image->height);
            XDestroyImage(image);
        }
        return bytes;
    }
    static constexpr size_t kHeader = 32;
    static bool dialogShown(const std::string& shot) { return !shot.empty() && shot[0] == 'D'; }
    static bool differ(const std::string& a, const std::string& b) {
        if (a.size() < kHeader || b.size() < kHeader)
            return a != b;
        if (a.compare(0, kHeader, b, 0, kHeader) != 0)
            return true;
        return picturesDiffer(a.data() + kHeader, b.data() + kHeader, a.size() - kHeader, b.size() - kHeader,
                              std::atoi(a.c_str() + std::string(a.c_str()).rfind(' ') + 1));
    }
    // After an input sent when count() was n and the screen was before: a frame or a change
    // after it (if one comes within first), then quiet without another one.
    // Answers whether anything came.
    bool settle(size_t n, const std::string& before, std::chrono::milliseconds within = 0ms) const {
        const auto poll = dpy ? 100ms : 50ms;
        auto deadline = std::chrono::steady_clock::now() + (within > 0ms ? within : first);
        bool came = false;
        for (;;) {
            const std::string shot = screen();
            came = (!dialogShown(shot) && count() > n) || differ(shot, before);
            if (came || std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(poll);
        }
        deadline = std::chrono::steady_clock::now() + longest;
        size_t seen = count();
        std::string shot = screen();
        auto since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline && std::chrono::steady_clock::now() - since < quiet) {
            std::this_thread::sleep_for(poll);
            const size_t now = count();
            std::string picture = screen();
            if ((!dialogShown(picture) && now != seen) || differ(picture, shot)) {
                shot = std::move(picture);
                since = std::chrono::steady_clock::now();
            }
            seen = now;
        }
        return came;
    }
    bool settle(size_t n, std::chrono::milliseconds within = 0ms) const { return settle(n, screen(), within); }
    // A key (or click, or pointer move) sent to the program, then what it causes. An input that
    // may change nothing is given a short time for its first change.
    bool press(const std::string& display, const std::string& what, std::chrono::milliseconds within = 0ms) const {
        const size_t n = count();
        const std::string before = screen();
        const bool sent = xdotool(display, what);
        if (!settle(n, before, within))
            std::fprintf(stderr, "nothing shown after \"%s\"\n", what.c_str());
        return sent;
    }
};

// The answers of the program started last, on its private display dpy: short times are
// enough for a small model.
ShownFrames shownFrames(Display* dpy) { return ShownFrames{startedRoot() + "/render-times.txt", dpy, 400ms, 10s, 10s}; }

// Photographs (every so often: the Falcon's frames take long) until the model's pixel count
// stays the same over three pictures without a frame between them or the time is up, once the program logged a frame drawn after the model loaded completely (a busy machine
// may take long for it; no picture before counts).
EditAreaPicture waitForSteadyModel(Display* dpy, Window win, const std::string& fileName,
                                   std::vector<unsigned char>& rgb, int& w, int& h, std::chrono::seconds limit,
                                   std::chrono::milliseconds every = 700ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string& root = startedRoot();
    // The view's last word counts: parts prepared again (a changed option, a reload) draw as
    // placeholders until they are ready.
    auto drawnCompletely = [&] {
        // The newest log (their names hold the start's time): the running program's.
        std::string newest;
        if (DIR* d = opendir((root + "/state/zarvo/logs").c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name).rfind("logFile-", 0) == 0 && newest < e->d_name)
                    newest = e->d_name;
            closedir(d);
        }
        const std::string log = newest.empty() ? std::string() : readAll(root + "/state/zarvo/logs/" + newest);
        const size_t complete = log.rfind("Editing view: the model is drawn completely.");
        const size_t pending = log.rfind("Editing view: parts of the model are still being prepared.");
        return complete != std::string::npos && (pending == std::string::npos || pending < complete);
    };
    while (!root.empty() && std::chrono::steady_clock::now() < deadline && !drawnCompletely())
        std::this_thread::sleep_for(200ms);
    long previous = -1;
    size_t framesBefore = 0;
    int same = 0;
    EditAreaPicture a;
    const ShownFrames frames{root + "/render-times.txt"};
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(every);
        rgb = photograph(dpy, win, fileName, w, h);
        if (rgb.empty())
            continue;
        a = analyseEditArea(rgb, w, h);
        // (No frame came between the pictures, or the view keeps drawing frame after frame.)
        const size_t shown = frames.count();
        const bool settled = shown == framesBefore || shown > framesBefore + 20;
        same = a.modelPixels > 0 && a.modelPixels == previous && settled ? same + 1 : 0;
        framesBefore = shown;
        if (same == 2)
            break;
        previous = a.modelPixels;
    }
    return a;
}

// Photographs until a picture shows what wanted accepts or the time is up; the last picture.
EditAreaPicture waitForPicture(Display* dpy, Window win, const std::string& fileName, std::vector<unsigned char>& rgb,
                               int& w, int& h, std::chrono::seconds limit,
                               const std::function<bool(const EditAreaPicture&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    EditAreaPicture a;
    do {
        rgb = photograph(dpy, win, fileName, w, h);
        if (!rgb.empty()) {
            a = analyseEditArea(rgb, w, h);
            if (wanted(a))
                break;
        }
        std::this_thread::sleep_for(300ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return a;
}


bool ZarvoProgram::canRun(bool needsLDrawData, const char* sanitizerSkip, const char* xdotoolSkip) {
    data = zarvo_test::ldrawDataDir();
    if (needsLDrawData && data.empty())
        return skip("real LDraw data not found (set ZARVO_LDRAW_DATA); skipping");
    if (sanitizerSkip && zarvo_test::sanitizerBuild())
        return skip(sanitizerSkip);
    if (xdotoolSkip && std::system("command -v xdotool >/dev/null 2>&1") != 0)
        return skip(xdotoolSkip);
    return true;
}

bool ZarvoProgram::onOwnDisplay(bool needsLDrawData, const char* sanitizerSkip, const char* xdotoolSkip) {
    if (!canRun(needsLDrawData, sanitizerSkip, xdotoolSkip))
        return false;
    dpy = privateDisplay(server, display);
    if (!dpy)
        return skip("no virtual X server could be started; skipping the program start");
    root = freshRoot(tmp.emplace());
    return true;
}

bool ZarvoProgram::onTestDisplay(bool needsLDrawData) {
    if (!canRun(needsLDrawData))
        return false;
    dpy = openTestDisplay();
    if (!dpy)
        return skip("no display (run under xvfb-run); skipping the program start");
    root = freshRoot(tmp.emplace());
    return true;
}

void ZarvoProgram::writeSettingsFirst(const std::string& model) {
    Child first;
    start(first, root, {"--library", data + "/library.zip", model}, std::string(), true, display);
    ASSERT_GT(first.pid, 0);
    ASSERT_NE(waitFor(first, [&] { return findWindow(dpy, model + " - Zarvo", first.pid); }, 180s), 0u)
        << readAll(root + "/stderr.txt");
    kill(first.pid, SIGTERM);
    ASSERT_TRUE(first.wait(120s));
    first.pid = -1;
}

void ZarvoProgram::replaceMainLayout(const std::string& layout) {
    const std::string cfgPath = root + "/config/zarvo/config/main.cfg";
    std::string cfg = readAll(cfgPath);
    const std::string plain = "[ver 275 [hor 250 [colBin 0] [partBin 1]] [editArea]]";
    const size_t at = cfg.find("mainLayout=" + plain);
    ASSERT_NE(at, std::string::npos) << cfg;
    cfg.replace(at + 11, plain.size(), layout);
    zarvo_test::writeBytes(cfgPath, cfg);
}

void ZarvoProgram::editModel(const std::string& model, const std::string& endState) {
    if (!endState.empty())
        setenv("ZARVO_TEST_END_STATE", endState.c_str(), 1);
    win = startEditing(child, root, data + "/library.zip", model, dpy, display);
    if (!endState.empty())
        unsetenv("ZARVO_TEST_END_STATE");
    ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
}

void ZarvoProgram::startProgram(const std::vector<std::string>& args, const std::string& library,
                                std::chrono::seconds limit) {
    start(child, root, args, library, true, display);
    ASSERT_GT(child.pid, 0);
    win = waitFor(child, [&] { return mainWindowOf(dpy, child.pid); }, limit);
    ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
}

void ZarvoProgram::openModel(const std::string& model, const std::string& library, std::chrono::seconds limit) {
    start(child, root, {model}, library, true, display);
    ASSERT_GT(child.pid, 0);
    win = waitFor(child, [&] { return findWindow(dpy, model + " - Zarvo", child.pid); }, limit);
    ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
}

EditAreaPicture ZarvoProgram::steadyModel(const std::string& fileName, std::chrono::seconds limit,
                                          std::chrono::milliseconds every) {
    return waitForSteadyModel(dpy, win, fileName, rgb, w, h, limit, every);
}

EditAreaPicture ZarvoProgram::pictureOf(const std::string& fileName, std::chrono::seconds limit,
                                        const std::function<bool(const EditAreaPicture&)>& wanted) {
    return waitForPicture(dpy, win, fileName, rgb, w, h, limit, wanted);
}

void ZarvoProgram::closeProgram() {
    closeAndExpectCleanEnd(dpy, child, win, root);
    XCloseDisplay(dpy);
    dpy = nullptr;
}

const char* const kFalcon = "/models/10179-1 - Millennium Falcon - UCS.mpd";

}  // namespace

// A part bin window left floating is restored while the settings are read, before the fonts
// are ready. The next start still shows the digits in the bins' tabs where the first start
// showed them, not the stand-in face's crosses.
TEST_F(ZarvoProgram, AFloatingPartBinLeavesTheBinTabsTheirDigitsOnTheNextStart) {
    if (!onOwnDisplay(kNoLDrawData))
        return;
    const std::string library = makeTinyLibrary(root);
    // The window alone (the splash has gone) and drawn.
    auto shownAlone = [&] {
        ASSERT_NE(waitFor(child, [&] { return onlyWindowShown(dpy, child.pid, win) ? win : 0; }, 120s), 0u);
        waitForSteadyWindow(dpy, win);
    };
    ASSERT_NO_FATAL_FAILURE(startProgram({}, library, 120s));
    ASSERT_NO_FATAL_FAILURE(shownAlone());
    int firstW = 0, firstH = 0;
    const std::vector<unsigned char> first = photograph(dpy, win, "zarvo_program_bin_tabs_first.png", firstW, firstH);
    ASSERT_NO_FATAL_FAILURE(closeAndExpectCleanEnd(dpy, child, win, root));

    const std::string cfgPath = root + "/config/zarvo/config/main.cfg";
    std::string cfg = readAll(cfgPath);
    const std::string group = "<unDockedWindows>\r\n";
    const size_t at = cfg.find(group);
    ASSERT_NE(at, std::string::npos) << cfg;
    cfg.insert(at + group.size(), "partBin 2\r\n");
    ASSERT_TRUE(zarvo_test::writeBytes(cfgPath, cfg));

    ASSERT_NO_FATAL_FAILURE(startProgram({}, std::string(), 120s));
    ASSERT_NO_FATAL_FAILURE(shownAlone());
    rgb = photograph(dpy, win, "zarvo_program_bin_tabs_second.png", w, h);
    ASSERT_EQ(w, firstW);
    ASSERT_EQ(h, firstH);
    // The docked colour bin's tab strip, below the menu bar at the window's top left.
    ASSERT_GE(h, 80);
    int changed = 0;
    for (int y = 34; y < 70; ++y)
        for (int x = 0; x < std::min(w, 260); ++x) {
            const size_t i = (size_t(y) * w + x) * 3;
            changed += std::memcmp(&rgb[i], &first[i], 3) != 0 ? 1 : 0;
        }
    EXPECT_EQ(changed, 0) << "the tabs differ from the first start's (zarvo_program_bin_tabs_*.png)";
    ASSERT_NO_FATAL_FAILURE(closeProgram());
    const std::string logs = allLogs(root + "/state");
    EXPECT_EQ(logs.find("falling back to a dummy fontface"), std::string::npos) << logs.substr(0, 4000);
    EXPECT_NE(logs.find("Prepping font face for \"bin_viewNr\""), std::string::npos);
}

TEST_F(ZarvoProgram, TheFalconFillsTheEditingAreaAndARightDragOrbitsIt) {
    // The sanitizer build draws the Falcon too slowly for the screenshots' timing.
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the Falcon in the window is checked in the plain build"))
        return;
    const std::string model = data + kFalcon;
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture before = steadyModel("zarvo_program_falcon.png", 300s, 3s);
    ASSERT_GT(before.areaPixels(), 10000) << "no editing area found";
    EXPECT_GT(before.modelPixels * 10, before.areaPixels())
        << "the model covers " << before.modelPixels << " of " << before.areaPixels() << " pixels";

    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        closeAndExpectCleanEnd(dpy, child, win, root);
        XCloseDisplay(dpy);
        GTEST_SKIP() << "xdotool not installed; skipping the drag";
    }
    // A right-button drag along the pane's middle row from its centre: the arcball (radius half
    // the pane's half size) turns the view by the angle between the two points on its sphere.
    const int cx = (before.x0 + before.x1 + 1) / 2, cy = (before.y0 + before.y1 + 1) / 2;
    const int paneW = before.x1 - before.x0 + 1;
    const int dx = paneW / 7, first = dx / 2;
    // Each input waits for the frames it causes: under load a frame of the Falcon takes seconds.
    const ShownFrames frames{root + "/render-times.txt"};
    frames.press(display, moveTo(win, cx, cy), 10s);  // (no frame if nothing is hot)
    xdotool(display, "mousedown 3");
    frames.press(display, "mousemove_relative -- " + std::to_string(first) + " 0");
    frames.press(display, "mousemove_relative -- " + std::to_string(dx - first) + " 0");
    xdotool(display, "mouseup 3");
    ASSERT_TRUE(logShows(root, "View orbit: turned ", 120s)) << allLogs(root + "/state");
    const std::string log = allLogs(root + "/state");
    const size_t at = log.rfind("View orbit: turned ");
    const double turned = std::atof(log.c_str() + at + std::strlen("View orbit: turned "));
    const double expected = std::asin(2.0 * dx / paneW / 0.5) * 180 / M_PI;
    EXPECT_NEAR(turned, expected, 2.0);

    const EditAreaPicture after = steadyModel("zarvo_program_falcon_orbited.png", 120s, 3s);
    EXPECT_TRUE(after.mx0 != before.mx0 || after.mx1 != before.mx1 || after.my0 != before.my0 ||
                after.my1 != before.my1)
        << "the model's box stayed at " << before.mx0 << "," << before.my0 << " - " << before.mx1 << ","
        << before.my1;
    closeProgram();
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

TEST_F(ZarvoProgram, AFourPaneEditLayoutShowsTheModelInFourViews) {
    if (!onOwnDisplay(kNeedsLDrawData))
        return;
    mkdir((root + "/config/zarvo").c_str(), 0777);
    mkdir((root + "/config/zarvo/config").c_str(), 0777);
    zarvo_test::writeBytes(root + "/config/zarvo/config/main.cfg",
                           "[envMan]\neditLayout=[quad 260 270 [win] [win] [win] [win]]\n[editing]\ndefSteppingVersion=1\n");
    // A small model keeps this start short; its short file name keeps the collapsed session
    // toolbar clear of the stepping panel.
    const std::string model = root + "/buggy.mpd";
    zarvo_test::writeBytes(model, readAll(data + "/models/1180-1 - Space Port Moon Buggy.mpd"));
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    // On a busy machine a pane may still be filling when the picture is steady: the panes are
    // looked at again until each shows the model or the time is up.
    EditAreaPicture a;
    int mx = -1, my = -1;
    int emptyPane = -1;
    long emptyPixels = 0, emptyArea = 0;
    const auto panesDeadline = std::chrono::steady_clock::now() + 120s;
    do {
        a = steadyModel("zarvo_program_four_panes.png", 180s);
        ASSERT_GT(a.areaPixels(), 10000) << "no editing area found";
        // The panes' dividers: a column and a row in the middle third that hold no background.
        auto fullColumn = [&](int x) { return a.modelPixelsIn(rgb, w, x, a.y0, x, a.y1) * 100 >= (a.y1 - a.y0 + 1) * 95; };
        auto fullRow = [&](int y) { return a.modelPixelsIn(rgb, w, a.x0, y, a.x1, y) * 100 >= (a.x1 - a.x0 + 1) * 95; };
        mx = -1, my = -1;
        for (int x = a.x0 + (a.x1 - a.x0) / 3; x <= a.x1 - (a.x1 - a.x0) / 3 && mx < 0; ++x)
            if (fullColumn(x))
                mx = x;
        for (int y = a.y0 + (a.y1 - a.y0) / 3; y <= a.y1 - (a.y1 - a.y0) / 3 && my < 0; ++y)
            if (fullRow(y))
                my = y;
        ASSERT_GT(mx, 0) << "no vertical divider in the editing area";
        ASSERT_GT(my, 0) << "no horizontal divider in the editing area";
        const int quarters[4][4] = {{a.x0, a.y0, mx - 8, my - 8}, {mx + 8, a.y0, a.x1, my - 8},
                                    {a.x0, my + 8, mx - 8, a.y1}, {mx + 8, my + 8, a.x1, a.y1}};
        emptyPane = -1;
        for (int i = 0; i < 4 && emptyPane < 0; ++i) {
            const int* q = quarters[i];
            const long area = long(q[2] - q[0] + 1) * (q[3] - q[1] + 1);
            const long pixels = long(a.modelPixelsIn(rgb, w, q[0], q[1], q[2], q[3]));
            if (pixels * 20 <= area) {
                emptyPane = i;
                emptyPixels = pixels;
                emptyArea = area;
            }
        }
        if (emptyPane >= 0)
            std::this_thread::sleep_for(2s);
    } while (emptyPane >= 0 && std::chrono::steady_clock::now() < panesDeadline);
    EXPECT_LT(emptyPane, 0) << "pane " << emptyPane << " shows no model (" << emptyPixels << " model pixels of "
                            << emptyArea << ")";
    // The editing area's panels stand over the panes as over a single view: the stepping panel
    // in its top-left corner, the collapsed session toolbar in its top-right one (light frames
    // and text on the background).
    auto lightPixels = [&](int qx0, int qy0, int qx1, int qy1) {
        int n = 0;
        for (int y = qy0; y <= qy1; ++y)
            for (int x = qx0; x <= qx1; ++x) {
                const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
                n += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(lightPixels(a.x0 + 5, a.y0 + 5, a.x0 + 120, a.y0 + 45), 150) << "no stepping panel at the top left";
    EXPECT_GT(lightPixels(a.x1 - 120, a.y0 + 5, a.x1 - 5, a.y0 + 45), 150) << "no session toolbar at the top right";
    closeProgram();
}

namespace {

// The modification time of a file in nanoseconds; -1 when it cannot be read.
long long modifiedNs(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// The file's bytes once they stay the same for a moment (a save may still be writing them).
std::string steadyBytes(const std::string& path) {
    std::string bytes = readAll(path);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;;) {
        std::this_thread::sleep_for(200ms);
        std::string again = readAll(path);
        if (again == bytes || std::chrono::steady_clock::now() >= deadline)
            return again;
        bytes = std::move(again);
    }
}

}  // namespace

// Keys no window takes run the global commands: select all, delete, undo, save and reload.
TEST_F(ZarvoProgram, GlobalKeysSelectDeleteUndoSaveAndReloadAModel) {
    if (!onOwnDisplay(kNeedsLDrawData, nullptr, "xdotool not installed; skipping the keys"))
        return;
    // The program writes CR LF line ends, as most LDraw files have them; the model is given so.
    std::string original;
    for (char c : readAll(data + "/models/1180-1 - Space Port Moon Buggy.mpd")) {
        if (c == '\n' && (original.empty() || original.back() != '\r'))
            original += '\r';
        original += c;
    }
    ASSERT_FALSE(original.empty());
    const std::string model = root + "/buggy.mpd";
    zarvo_test::writeBytes(model, original);
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture shown = steadyModel("zarvo_program_keys.png", 180s);
    ASSERT_GT(shown.modelPixels, 100) << "the model was not drawn";
    // The pointer rests in the editing area; keys go to the window under it.
    const int cx = (shown.x0 + shown.x1) / 2, cy = (shown.y0 + shown.y1) / 2;
    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, cx, cy), 5s);
    // (Saving draws nothing.)
    auto press = [&](const char* keys) { frames.press(display, std::string("key ") + keys, 5s); };

    press("ctrl+a");
    press("Delete");
    const EditAreaPicture emptied =
        pictureOf("zarvo_program_keys_deleted.png", 60s,
                  [&](const EditAreaPicture& p) { return p.modelPixels * 10 < shown.modelPixels; });
    EXPECT_LT(emptied.modelPixels * 10, shown.modelPixels)
        << "after select all and delete " << emptied.modelPixels << " of " << shown.modelPixels << " pixels remain";

    press("ctrl+z");
    const EditAreaPicture restored =
        pictureOf("zarvo_program_keys_undone.png", 60s,
                  [&](const EditAreaPicture& p) { return p.modelPixels * 10 > shown.modelPixels * 9; });
    EXPECT_GT(restored.modelPixels * 10, shown.modelPixels * 9)
        << "after undo " << restored.modelPixels << " of " << shown.modelPixels << " pixels";

    // The undone change still counts as unsaved: saving writes the file again, as it was.
    const long long before = modifiedNs(model);
    std::this_thread::sleep_for(1100ms);
    xdotool(display, "key ctrl+s");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (modifiedNs(model) == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    EXPECT_NE(modifiedNs(model), before) << "Ctrl+S did not write the file";
    EXPECT_EQ(readAll(model), original);
    EXPECT_EQ(findMessageBox(dpy, child.pid), 0u);

    press("F5");
    EXPECT_TRUE(logShows(root, "Reloading \"", 60s)) << allLogs(root + "/state");
    ASSERT_NE(waitFor(child, [&] { return findWindow(dpy, model + " - Zarvo", child.pid); }, 120s), 0u);
    const EditAreaPicture reloaded = steadyModel("zarvo_program_keys_reloaded.png", 120s);
    EXPECT_GT(reloaded.modelPixels, 100) << "the reloaded model was not drawn";

    closeProgram();
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

namespace {

const char* const kMoonBuggy = "/models/1180-1 - Space Port Moon Buggy.mpd";

// The file as the program writes it: CR LF after every line.
std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

int differingLines(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    int n = 0;
    while (true) {
        const bool ga = bool(std::getline(sa, la)), gb = bool(std::getline(sb, lb));
        if (!ga && !gb)
            break;
        n += ga != gb || la != lb ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST_F(ZarvoProgram, AClickSelectsAPartAnArrowKeyMovesItAndUndoGivesTheOriginalBytes) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted editing"))
        return;
    const std::string model = root + "/buggy.mpd";
    // With LF line ends: a save keeps them.
    std::string original = withCrLf(readAll(data + kMoonBuggy));
    original.erase(std::remove(original.begin(), original.end(), '\r'), original.end());
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.mpd";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture before = steadyModel("zarvo_program_edit_before.png", 180s);
    ASSERT_GT(before.modelPixels, 100) << "no model in the editing area";
    const std::vector<unsigned char> unselected = rgb;

    // Hover, then click the middle of the model's box: the part there becomes the selection,
    // drawn with its selection box.
    // The panels over the editing area count as differing pixels too: the model pixel nearest
    // to the middle of the box is clicked, not the middle itself.
    int cx = (before.mx0 + before.mx1) / 2, cy = (before.my0 + before.my1) / 2;
    for (int r = 0, found = 0; r < 60 && !found; ++r)
        for (int dy = -r; dy <= r && !found; ++dy)
            for (int dx = -r; dx <= r && !found; ++dx) {
                const int px = cx + dx, py = cy + dy;
                if ((std::abs(dx) != r && std::abs(dy) != r) || px < before.x0 || px > before.x1 || py < before.y0 ||
                    py > before.y1)
                    continue;
                // Well inside the model: the pixels around differ from the background as well.
                bool inside = true;
                for (int k = -3; k <= 3 && inside; ++k)
                    inside = before.differs(&rgb[(size_t(py + k) * w + px) * 3]) &&
                             before.differs(&rgb[(size_t(py) * w + px + k) * 3]);
                if (inside) {
                    cx = px;
                    cy = py;
                    found = 1;
                }
            }
    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, cx, cy));
    frames.press(display, "mousemove_relative -- 1 0", 5s);
    frames.press(display, "click 1");
    photograph(dpy, win, "zarvo_program_edit_clicked.png", w, h);  // the part is hot and selected
    // Off the model (still over the view): the selection shows in its own colour.
    frames.press(display, moveTo(win, before.x0 + 8, before.y0 + 8), 10s);
    rgb = photograph(dpy, win, "zarvo_program_edit_selected.png", w, h);
    ASSERT_EQ(rgb.size(), unselected.size());
    // The selection shows in its colour (cyan by default: little red, much green and blue).
    auto selectionPixels = [](const std::vector<unsigned char>& p) {
        long n = 0;
        for (size_t i = 0; i + 2 < p.size(); i += 3)
            n += p[i] < 100 && p[i + 1] > 200 && p[i + 2] > 200 ? 1 : 0;
        return n;
    };
    const long changed = selectionPixels(rgb) - selectionPixels(unselected);
    EXPECT_GT(changed, 100) << "the selection is not drawn";

    // The move mode (M), then one step to the right (the pointer stays over the view).
    frames.press(display, "key m");
    frames.press(display, "key Right");
    const std::vector<unsigned char> moved = photograph(dpy, win, "zarvo_program_edit_moved.png", w, h);
    auto differentPixels = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        long n = 0;
        for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
        return n;
    };
    EXPECT_GT(differentPixels(moved, rgb), 50) << "the arrow's move is drawn at once";

    // Ctrl+S writes the one moved line and keeps the file's LF line ends.
    xdotool(display, "key ctrl+s");
    std::string saved;
    waitFor(child, [&] { saved = readAll(model); return saved != original; }, 60s);
    EXPECT_EQ(differingLines(saved, original), 1);
    EXPECT_EQ(saved.find('\r'), std::string::npos) << "the save changed the line ends";

    // Undo and redo are drawn at once, each picture differing from the one before.
    frames.press(display, "key ctrl+z");
    const std::vector<unsigned char> undonePicture = photograph(dpy, win, "zarvo_program_edit_undone.png", w, h);
    EXPECT_GT(differentPixels(undonePicture, moved), 50) << "Ctrl+Z is drawn at once";
    frames.press(display, "key ctrl+shift+z");
    const std::vector<unsigned char> redone = photograph(dpy, win, "zarvo_program_edit_redone.png", w, h);
    EXPECT_GT(differentPixels(redone, undonePicture), 50) << "Ctrl+Shift+Z is drawn at once";

    // Ending by signal writes the edited document and the one after undoing every entry.
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    const std::string undone = readAll(endState);
    ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
    EXPECT_EQ(differingLines(edited, original), 1) << "one part moved by one grid step";
    EXPECT_EQ(undone, original) << "undo through the session gives the original bytes";
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

TEST_F(ZarvoProgram, CtrlGGroupsTheSelectionAndUndoGivesTheOriginalBytes) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted editing"))
        return;
    const std::string model = root + "/two.ldr";
    const std::string original = "0 Two bricks\r\n0 Name: two.ldr\r\n0 Author: Test\r\n"
                                 "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.ldr";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture before = steadyModel("zarvo_program_group_before.png", 180s);
    ASSERT_GT(before.modelPixels, 100) << "no model in the editing area";

    // Focus the view, select everything and group it (layer 1 is active by default).
    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, (before.mx0 + before.mx1) / 2, (before.my0 + before.my1) / 2), 10s);
    frames.press(display, "click 1", 10s);
    frames.press(display, "key ctrl+a", 10s);
    frames.press(display, "key ctrl+g", 10s);
    photograph(dpy, win, "zarvo_program_grouped.png", w, h);

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
    EXPECT_NE(edited.find("GROUP_DEF"), std::string::npos) << edited;
    EXPECT_EQ(readAll(endState), original) << "undo through the session gives the original bytes";
    EXPECT_EQ(allLogs(root + "/state").find("Grouping is currently disabled"), std::string::npos);
}

// Three bricks grouped: a click on one selects the group, Delete takes all three and the save
// keeps no group metas; undoing everything gives the file's bytes back.
TEST_F(ZarvoProgram, AClickSelectsAGroupDeleteLeavesNoGroupMetasAndUndoGivesTheBytes) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted editing"))
        return;
    const std::string model = root + "/three.ldr";
    const std::string original = "0 Three bricks\r\n0 Name: three.ldr\r\n0 Author: Test\r\n"
                                 "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                 "1 14 0 -48 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n";
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.ldr";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture before = steadyModel("zarvo_program_group_click_before.png", 180s);
    ASSERT_GT(before.modelPixels, 100) << "no model in the editing area";

    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, (before.mx0 + before.mx1) / 2, (before.my0 + before.my1) / 2), 10s);
    frames.press(display, "click 1", 10s);
    frames.press(display, "key ctrl+a", 10s);
    frames.press(display, "key ctrl+g", 10s);
    // The group is selected: a click on the middle brick lets it go, the next selects it again.
    frames.press(display, "click 1", 10s);
    frames.press(display, "click 1", 10s);
    photograph(dpy, win, "zarvo_program_group_clicked.png", w, h);
    frames.press(display, "key Delete", 10s);
    photograph(dpy, win, "zarvo_program_group_deleted.png", w, h);

    const long long saved = modifiedNs(model);
    std::this_thread::sleep_for(1100ms);
    xdotool(display, "key ctrl+s");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (modifiedNs(model) == saved && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    const std::string written = readAll(model);
    EXPECT_EQ(written.find("3001.dat"), std::string::npos) << "the whole group is deleted:\n" << written;
    EXPECT_EQ(written.find("GROUP_"), std::string::npos) << written;

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    ASSERT_FALSE(readAll(endState + ".edited").empty()) << readAll(root + "/stderr.txt");
    EXPECT_EQ(readAll(endState), original) << "undo through the session gives the original bytes";
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// Enter on a group opens its properties; a new name there is one undo entry: one Ctrl+Z
// saves the file as it was before.
TEST_F(ZarvoProgram, AGroupsNewNameFromItsPropertiesIsUndoneByOneCtrlZ) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted editing"))
        return;
    const std::string model = root + "/two.ldr";
    zarvo_test::writeBytes(model, "0 Two bricks\r\n0 Name: two.ldr\r\n0 Author: Test\r\n"
                                  "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture before = steadyModel("zarvo_program_group_props.png", 180s);
    ASSERT_GT(before.modelPixels, 100) << "no model in the editing area";
    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, (before.mx0 + before.mx1) / 2, (before.my0 + before.my1) / 2), 10s);
    auto press = [&](const std::string& keys) { frames.press(display, "key " + keys, 5s); };
    // Saves and answers the file's bytes once they are written.
    auto save = [&]() {
        const long long was = modifiedNs(model);
        std::this_thread::sleep_for(1100ms);  // (a file system may keep whole seconds)
        xdotool(display, "key ctrl+s");
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (modifiedNs(model) == was && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(200ms);
        EXPECT_NE(modifiedNs(model), was) << "Ctrl+S did not write the file";
        return steadyBytes(model);
    };
    frames.press(display, "click 1", 10s);
    press("ctrl+a");
    press("ctrl+g");
    const std::string grouped = save();
    ASSERT_NE(grouped.find("[name=Group 1]"), std::string::npos) << grouped;

    // The new group stays selected: Enter opens its dialog with the name chosen for typing.
    press("Return");
    const Window dialog = waitFor(child, [&] { return findMessageBox(dpy, child.pid); }, 30s);
    ASSERT_NE(dialog, 0u) << "Enter opened no group properties";
    waitForSteadyWindow(dpy, dialog);
    photograph(dpy, dialog, "zarvo_program_group_props_dialog.png", w, h);
    EXPECT_TRUE(xdotool(display, "type --delay 50 Wheels"));
    press("Return");
    const auto closed = std::chrono::steady_clock::now() + 30s;
    while (findMessageBox(dpy, child.pid) && std::chrono::steady_clock::now() < closed)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(findMessageBox(dpy, child.pid), 0u) << "Accept left the dialog open";
    frames.press(display, moveTo(win, before.x0 + 8, before.y1 - 8), 5s);
    const std::string renamed = save();
    EXPECT_NE(renamed.find("[name=Wheels]"), std::string::npos) << renamed;
    EXPECT_EQ(differingLines(renamed, grouped), 1) << renamed;

    press("ctrl+z");
    EXPECT_EQ(save(), grouped) << "one undo gives back the name";

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

namespace {

// The box of the pixels in the rectangle that pass the test; empty (x1 < x0) when none.
struct PixelBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long count = 0;
    bool found() const { return x1 >= x0; }
};

template <class Test>
PixelBox pixelsWhere(const std::vector<unsigned char>& rgb, int w, int h, int qx0, int qy0, int qx1, int qy1,
                     Test test) {
    PixelBox b;
    for (int y = std::max(qy0, 0); y <= std::min(qy1, h - 1); ++y)
        for (int x = std::max(qx0, 0); x <= std::min(qx1, w - 1); ++x) {
            const size_t at = (size_t(y) * w + x) * 3;
            if (!test(&rgb[at], at))
                continue;
            ++b.count;
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        }
    return b;
}

// Caption colours of the session toolbar's tabs: the current one (yellow) and the others (grey).
bool yellow(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] < 40; }
bool grey(const unsigned char* p) {
    return p[0] >= 195 && p[0] <= 212 && std::abs(p[0] - p[1]) < 6 && std::abs(p[1] - p[2]) < 6;
}
bool whitePixel(const unsigned char* p, size_t) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

}  // namespace

TEST_F(ZarvoProgram, TheSessionToolbarInfoLabelsAndDocInfoSurroundTheView) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted pointer is checked in the plain build",
                      "xdotool not installed; skipping the scripted pointer"))
        return;
    const std::string model = root + "/buggy.mpd";
    zarvo_test::writeBytes(model, withCrLf(readAll(data + kMoonBuggy)));
    startFromTheRightViewAngle(root);
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture area = steadyModel("zarvo_program_surround_before.png", 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
    const ShownFrames frames = shownFrames(dpy);
    auto moveTo = [&](int x, int y) {
        frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(x) + " " +
                                  std::to_string(y) + " mousemove_relative -- 1 0", 5s);
    };

    // Everything selected: a click selection shows no part info panel; while the copies of
    // CTRL+D follow the pointer it shows their position next to it. ESC drops the copies.
    const int px = (area.x0 + area.x1) / 2 - 150, py = (area.y0 + area.y1) / 2 - 100;
    moveTo(px, py);
    const std::vector<unsigned char> unselected = photograph(dpy, win, "zarvo_program_surround_pointer.png", w, h);
    frames.press(display, "key ctrl+a");
    rgb = photograph(dpy, win, "zarvo_program_surround_selected.png", w, h);
    ASSERT_EQ(rgb.size(), unselected.size());
    const int ix0 = px + 100, iy0 = py + 50;
    const long whiteBefore = pixelsWhere(unselected, w, h, ix0, iy0, ix0 + 220, iy0 + 110, whitePixel).count;
    const long whiteSelected = pixelsWhere(rgb, w, h, ix0, iy0, ix0 + 220, iy0 + 110, whitePixel).count;
    EXPECT_LT(whiteSelected, whiteBefore + 40) << "a part info panel for a click selection";
    frames.press(display, "key ctrl+d");
    moveTo(px, py);
    rgb = photograph(dpy, win, "zarvo_program_surround_info.png", w, h);
    ASSERT_EQ(rgb.size(), unselected.size());
    const long whiteAfter = pixelsWhere(rgb, w, h, ix0, iy0, ix0 + 220, iy0 + 110, whitePixel).count;
    EXPECT_GT(whiteAfter, whiteBefore + 40) << "no part info panel beside the pointer";
    // The dropped copies still count as a change: saved, the program ends without a question.
    frames.press(display, "key Escape");
    const long long saved = modifiedNs(model);
    std::this_thread::sleep_for(1100ms);
    frames.press(display, "key ctrl+s");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (modifiedNs(model) == saved && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    rgb = photograph(dpy, win, "zarvo_program_surround_placed_cancelled.png", w, h);

    // Over the collapsed toolbar in the top-right corner it expands: the tab of the current mode
    // ("Normal") in yellow, "View" in grey left of it.
    // Only pixels that took the caption colour count (the model may show such colours too).
    const std::vector<unsigned char> collapsed = rgb;
    const auto fresh = [&](bool (*colour)(const unsigned char*)) {
        return [&collapsed, colour](const unsigned char* p, size_t at) { return colour(p) && !colour(&collapsed[at]); };
    };
    moveTo(area.x1 - 14, area.y0 + 16);
    rgb = photograph(dpy, win, "zarvo_program_surround_toolbar.png", w, h);
    ASSERT_EQ(rgb.size(), collapsed.size());
    const int tx0 = std::max(area.x0, area.x1 - 700), ty1 = area.y0 + 160;
    const PixelBox normal = pixelsWhere(rgb, w, h, tx0, area.y0, area.x1, ty1, fresh(yellow));
    ASSERT_TRUE(normal.found()) << "the expanded toolbar shows no current tab";
    const PixelBox view = pixelsWhere(rgb, w, h, tx0, normal.y0, normal.x0 - 8, normal.y1, fresh(grey));
    ASSERT_TRUE(view.found()) << "no tab left of the current one";
    EXPECT_LT(view.x1, normal.x0);

    // A click on "View" runs the mode action: the yellow caption moves onto it.
    moveTo((view.x0 + view.x1) / 2 + 2, (view.y0 + view.y1) / 2);
    frames.press(display, "click 1");
    rgb = photograph(dpy, win, "zarvo_program_surround_view_mode.png", w, h);
    const PixelBox current = pixelsWhere(rgb, w, h, tx0, area.y0, area.x1, ty1, fresh(yellow));
    ASSERT_TRUE(current.found());
    EXPECT_LT(current.x1, normal.x0) << "the View tab did not become current";

    // "INFO" (green while on) switches the document info off: the toggle turns red and the
    // document info icon in the bottom-right corner goes.
    const auto green = [](const unsigned char* p) { return p[0] < 40 && p[1] > 235 && p[2] < 40; };
    const auto red = [](const unsigned char* p) { return p[0] > 235 && p[1] < 40 && p[2] < 40; };
    const PixelBox on = pixelsWhere(rgb, w, h, tx0, area.y0, area.x1, ty1, fresh(green));
    ASSERT_TRUE(on.found()) << "no option switched on";
    const long iconBefore = pixelsWhere(rgb, w, h, area.x1 - 42, area.y1 - 42, area.x1, area.y1, whitePixel).count;
    EXPECT_GT(iconBefore, 10) << "no document info icon";
    moveTo(on.x0 + 8, (on.y0 + on.y1) / 2);
    frames.press(display, "click 1");
    rgb = photograph(dpy, win, "zarvo_program_surround_info_off.png", w, h);
    const PixelBox off = pixelsWhere(rgb, w, h, on.x0 - 2, on.y0 - 2, on.x0 + 40, on.y1 + 2, fresh(red));
    EXPECT_TRUE(off.found()) << "INFO did not turn off";
    EXPECT_LT(pixelsWhere(rgb, w, h, area.x1 - 42, area.y1 - 42, area.x1, area.y1, whitePixel).count, iconBefore / 4)
        << "the document info icon stays";

    // Leaving collapses it again.
    moveTo((area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2);
    photograph(dpy, win, "zarvo_program_surround_after.png", w, h);

    closeProgram();
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// SPACE shows the pane under the pointer alone in the editing area; a second SPACE brings the
// panes back.
TEST_F(ZarvoProgram, SpaceShowsTheHoveredPaneFullSizeAndBack) {
    if (!onOwnDisplay(kNeedsLDrawData, nullptr, "xdotool not installed; skipping the scripted keys"))
        return;
    mkdir((root + "/config/zarvo").c_str(), 0777);
    mkdir((root + "/config/zarvo/config").c_str(), 0777);
    zarvo_test::writeBytes(root + "/config/zarvo/config/main.cfg",
                           "[envMan]\neditLayout=[ver 300 [win] [win]]\n[editing]\ndefSteppingVersion=1\n");
    const std::string model = data + kMoonBuggy;
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture a = steadyModel("zarvo_program_two_panes.png", 180s);
    ASSERT_GT(a.areaPixels(), 10000) << "no editing area found";
    // The divider: a column of the middle third that holds no background.
    auto divider = [&](const std::vector<unsigned char>& p) {
        for (int x = a.x0 + (a.x1 - a.x0) / 3; x <= a.x1 - (a.x1 - a.x0) / 3; ++x)
            if (a.modelPixelsIn(p, w, x, a.y0, x, a.y1) * 100 >= (a.y1 - a.y0 + 1) * 95)
                return x;
        return -1;
    };
    const int mx = divider(rgb);
    ASSERT_GT(mx, 0) << "no divider between the two panes";

    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, (a.x0 + mx) / 2, (a.y0 + a.y1) / 2) + " mousemove_relative -- 1 0", 5s);
    frames.press(display, "key space");
    const std::vector<unsigned char> full = photograph(dpy, win, "zarvo_program_pane_full_size.png", w, h);
    ASSERT_EQ(full.size(), rgb.size());
    EXPECT_LT(divider(full), 0) << "the divider is still shown";

    frames.press(display, "key space");
    const std::vector<unsigned char> back = photograph(dpy, win, "zarvo_program_panes_back.png", w, h);
    ASSERT_EQ(back.size(), rgb.size());
    EXPECT_GT(divider(back), 0) << "the panes did not come back";
    closeProgram();
}

namespace {

// A shown window of the process whose title starts with the text, dialogs included; or 0.
Window findAnyWindow(Display* dpy, const std::string& titleStart, pid_t pid) {
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(dpy, children[i], &name) && name) {
            if (std::string(name).rfind(titleStart, 0) == 0 && XGetWindowAttributes(dpy, children[i], &a) &&
                a.map_state == IsViewable && ownedBy(dpy, children[i], pid))
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The box of the pixels of one colour (within 3 per channel); x1 < 0 when there is none.
struct ColourBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long count = 0;
};
ColourBox colourBox(const std::vector<unsigned char>& rgb, int w, int h, int r, int g, int b, int yFrom = 0) {
    ColourBox box;
    for (int y = yFrom; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            if (std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3) {
                box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
                ++box.count;
            }
        }
    return box;
}

}  // namespace

// Without a model the canvas shows the start page in its middle; a click on "Open a file from
// disk" opens the file dialog.
// A PNG file's size and RGB rows (alpha dropped); false when it is no PNG.
bool readPngFile(const std::string& path, int& w, int& h, std::vector<unsigned char>& rgb) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    w = int(png_get_image_width(png, info));
    h = int(png_get_image_height(png, info));
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    rgb.assign(size_t(w) * size_t(h) * 3, 0);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = rgb.data() + size_t(y) * size_t(w) * 3;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

// "OpenGL view export" on a copy of the Falcon: its dialog's Export writes the view's picture
// at the default 1920x1080 beside the model and says so; the model is centred in it.
// Enter with nothing selected opens "Edit header"; a new description and Accept change only
// that header line, one Ctrl+Z gives the file's bytes back; a new model offers the dialog (the
// default choice "Show for new models").
TEST_F(ZarvoProgram, EditHeaderChangesOnlyTheHeaderLineAndANewModelOffersIt) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted editing"))
        return;
    const std::string model = root + "/buggy.mpd";
    const std::string original = withCrLf(readAll(data + kMoonBuggy));
    ASSERT_NE(original.find("\r\n0 Moon Buggy\r\n"), std::string::npos);
    zarvo_test::writeBytes(model, original);
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture shown = steadyModel("zarvo_program_header.png", 180s);
    ASSERT_GT(shown.modelPixels, 100) << "no model in the editing area";
    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, shown.x1 - 8, shown.y1 - 8), 5s);
    auto press = [&](const std::string& keys) { frames.press(display, "key " + keys, 5s); };
    auto header = [&] { return findAnyWindow(dpy, "Edit header", child.pid); };
    auto waitGone = [&] {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (header() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        return header() == 0;
    };
    auto save = [&]() {
        const long long was = modifiedNs(model);
        std::this_thread::sleep_for(1100ms);  // (a file system may keep whole seconds)
        xdotool(display, "key ctrl+s");
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (modifiedNs(model) == was && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(200ms);
        EXPECT_NE(modifiedNs(model), was) << "Ctrl+S did not write the file";
        return steadyBytes(model);
    };

    press("Return");
    Window dialog = waitFor(child, header, 30s);
    ASSERT_NE(dialog, 0u) << "Enter with nothing selected opened no header dialog";
    waitForSteadyWindow(dpy, dialog);
    photograph(dpy, dialog, "zarvo_program_header_dialog.png", w, h);
    // The description field: the fourth row of the "Main" page.
    frames.press(display, "mousemove --window " + std::to_string(dialog) + " 383 179 click 1", 5s);
    press("ctrl+a");
    EXPECT_TRUE(xdotool(display, "type --delay 40 'Lunar buggy'"));
    press("Return");
    // The two questions about keeping the author and the licence as defaults: declined.
    for (int i = 0; i < 2 && header(); ++i)
        press("Escape");
    ASSERT_TRUE(waitGone()) << "the header dialog stayed";
    frames.press(display, moveTo(win, shown.x1 - 8, shown.y1 - 8), 5s);
    const std::string edited = save();
    EXPECT_EQ(differingLines(edited, original), 1);
    EXPECT_NE(edited.find("\r\n0 Lunar buggy\r\n"), std::string::npos);
    press("ctrl+z");
    EXPECT_EQ(save(), original) << "one undo gives back the file's bytes";

    press("ctrl+n");
    dialog = waitFor(child, header, 30s);
    EXPECT_NE(dialog, 0u) << "a new model did not offer the header dialog";
    if (dialog) {
        waitForSteadyWindow(dpy, dialog);
        photograph(dpy, dialog, "zarvo_program_header_new_model.png", w, h);
        press("Escape");
        EXPECT_TRUE(waitGone());
    }

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

TEST_F(ZarvoProgram, OpenGLViewExportWritesTheViewAsAPngBesideTheModel) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the Falcon's export is checked in the plain build",
                      "xdotool not installed; skipping the export"))
        return;
    for (const char* d : {"/config/zarvo", "/config/zarvo/config"})
        mkdir((root + d).c_str(), 0777);
    ASSERT_TRUE(zarvo_test::writeBytes(root + "/config/zarvo/config/main.hkc",
                                       "[editWinHotKeys]\r\neditWin_viewOpenGLExport=CTRL+F09\r\n"));
    mkdir((root + "/models").c_str(), 0777);
    const std::string model = root + "/models/falcon.mpd";
    ASSERT_TRUE(zarvo_test::writeBytes(model, readAll(data + kFalcon)));
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture area = steadyModel("zarvo_program_export_view.png", 300s, 3s);
    ASSERT_GT(area.modelPixels, 1000) << "no model in the editing area";

    const ShownFrames frames{root + "/render-times.txt"};
    frames.press(display, moveTo(win, (area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2), 10s);
    xdotool(display, "key ctrl+F9");
    Window dialog = waitFor(child, [&] { return findAnyWindow(dpy, "OpenGL export options", child.pid); }, 60s);
    ASSERT_NE(dialog, 0u) << "no export dialog after the hot key";
    waitForSteadyWindow(dpy, dialog);
    int dw = 0, dh = 0;
    photograph(dpy, dialog, "zarvo_program_export_dialog.png", dw, dh);
    keyToDialog(dpy, display, dialog, "Return");
    const auto closed = std::chrono::steady_clock::now() + 60s;
    while (findAnyWindow(dpy, "OpenGL export options", child.pid) && std::chrono::steady_clock::now() < closed)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(findAnyWindow(dpy, "OpenGL export options", child.pid), 0u) << "Enter left the dialog open";
    // The message box that names the size (its picture is kept in the build folder).
    const Window box = waitFor(child, [&] { return findMessageBox(dpy, child.pid); }, 180s);
    ASSERT_NE(box, 0u) << "no message after the export";
    waitForSteadyWindow(dpy, box);
    photograph(dpy, box, "zarvo_program_export_message.png", dw, dh);
    closeDialog(dpy, box, child.pid);

    int pw = 0, ph = 0;
    std::vector<unsigned char> picture;
    ASSERT_TRUE(readPngFile(root + "/models/falcon.png", pw, ph, picture)) << "no picture beside the model";
    EXPECT_EQ(pw, 1920);
    EXPECT_EQ(ph, 1080);
    // The model: every pixel that is not the background (the top left corner's colour).
    long long covered = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const unsigned char* p = &picture[(size_t(y) * size_t(pw) + size_t(x)) * 3];
            if (p[0] != picture[0] || p[1] != picture[1] || p[2] != picture[2]) {
                ++covered;
                sumX += x;
                sumY += y;
            }
        }
    ASSERT_GT(covered * 10, (long long)pw * ph) << "the model covers " << covered << " pixels";
    EXPECT_NEAR(double(sumX) / covered, pw / 2.0, pw * 0.15);
    EXPECT_NEAR(double(sumY) / covered, ph / 2.0, ph * 0.15);
    closeProgram();
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// The user's way to a POV-Ray scene: the hot key of "POV-Ray view export", Enter on Export, the
// message; the scene lies in "<model folder>/<model name>-povExport/" and POV-Ray renders it.
TEST_F(ZarvoProgram, PovRayViewExportWritesASceneThatPovRayRenders) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the export is checked in the plain build",
                      "xdotool not installed; skipping the export"))
        return;
    for (const char* d : {"/config/zarvo", "/config/zarvo/config"})
        mkdir((root + d).c_str(), 0777);
    ASSERT_TRUE(zarvo_test::writeBytes(root + "/config/zarvo/config/main.hkc",
                                       "[editWinHotKeys]\r\neditWin_viewPovRayExport=CTRL+F10\r\n"));
    mkdir((root + "/models").c_str(), 0777);
    const std::string model = root + "/models/buggy.mpd";
    ASSERT_TRUE(zarvo_test::writeBytes(model, readAll(data + kMoonBuggy)));
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    EditAreaPicture area = steadyModel("zarvo_program_pov_view.png", 300s);
    ASSERT_GT(area.modelPixels, 1000) << "no model in the editing area";

    shownFrames(dpy).press(display, moveTo(win, (area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2), 10s);
    // The editing area zoomed over the whole window (Ctrl+Space): a view far wider than high,
    // where a scene framed with the wrong field of view shows the model narrower than the view.
    xdotool(display, "key ctrl+space");
    const int narrowWidth = area.x1 - area.x0 + 1;
    area = pictureOf("zarvo_program_pov_view.png", 60s,
                     [&](const EditAreaPicture& a) { return a.x1 - a.x0 + 1 > narrowWidth + 100; });
    area = steadyModel("zarvo_program_pov_view.png", 60s);
    ASSERT_GT(area.x1 - area.x0 + 1, narrowWidth + 100) << "the editing area did not zoom";
    xdotool(display, "key ctrl+F10");
    Window dialog = waitFor(child, [&] { return findAnyWindow(dpy, "POV-Ray export", child.pid); }, 60s);
    ASSERT_NE(dialog, 0u) << "no export dialog after the hot key";
    waitForSteadyWindow(dpy, dialog);
    int dw = 0, dh = 0;
    photograph(dpy, dialog, "zarvo_program_pov_dialog.png", dw, dh);
    keyToDialog(dpy, display, dialog, "Return");  // Export is the default button
    // the message box, not the dialog closing nor the progress dialog (both "POV-Ray export")
    auto message = [&]() -> Window {
        const Window w = findMessageBox(dpy, child.pid);
        char* name = nullptr;
        const bool export_ = w && XFetchName(dpy, w, &name) && name && std::string(name) == "POV-Ray export";
        if (name)
            XFree(name);
        return export_ ? 0 : w;
    };
    const Window box = waitFor(child, message, 300s);
    if (!box)
        photograph(dpy, DefaultRootWindow(dpy), "zarvo_program_pov_no_message.png", dw, dh);
    ASSERT_NE(box, 0u) << "no message after the export"
                       << (findAnyWindow(dpy, "POV-Ray export", child.pid) ? "; its dialog is still shown" : "");
    waitForSteadyWindow(dpy, box);
    photograph(dpy, box, "zarvo_program_pov_message.png", dw, dh);
    closeDialog(dpy, box, child.pid);

    const std::string folder = root + "/models/buggy-povExport";
    const std::string script = readAll(folder + "/buggy.pov");
    ASSERT_FALSE(script.empty()) << "no scene in " << folder;
    EXPECT_NE(script.find("#declare sf_"), std::string::npos);
    EXPECT_NE(script.find("camera {"), std::string::npos);
    closeProgram();
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);

    if (std::system("command -v povray >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "povray not installed; the scene was written but is not rendered";
    const std::string cmd = "cd '" + folder + "' && povray +Ibuggy.pov +Oout.png +W320 +H240 -D +FN -A " +
                            "Declare=doRadiosity=0 > povray.log 2>&1";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << readAll(folder + "/povray.log").substr(0, 3000);
    int pw = 0, ph = 0;
    std::vector<unsigned char> picture;
    ASSERT_TRUE(readPngFile(folder + "/out.png", pw, ph, picture));
    EXPECT_EQ(pw, 320);
    long long drawn = 0;
    for (size_t i = 0; i + 2 < picture.size(); i += 3)
        if (std::abs(picture[i] - picture[0]) + std::abs(picture[i + 1] - picture[1]) + std::abs(picture[i + 2] - picture[2]) > 30)
            ++drawn;
    EXPECT_GT(drawn, 2000) << "the rendered picture is empty";

    // Rendered at the view's own aspect, without floor and sky, the model spans the same share
    // of the picture's width as of the view's, measured in the band of rows between the view's
    // labels above and its compass below.
    std::string framed = script;
    for (const char* option : {"doFloor", "doSky"}) {
        const std::string head = std::string("#declare ") + option + "=";
        const size_t at = framed.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        const size_t end = framed.find(';', at);
        framed.replace(at, end - at, head + "false");
    }
    ASSERT_TRUE(zarvo_test::writeBytes(folder + "/framed.pov", framed));
    const int areaW = area.x1 - area.x0 + 1, areaH = area.y1 - area.y0 + 1;
    const int fw = 400, fh = int(std::lround(400.0 * areaH / areaW));
    const std::string framedCmd = "cd '" + folder + "' && povray +Iframed.pov +Oframed.png +W" + std::to_string(fw) +
                                  " +H" + std::to_string(fh) + " -D +FN -A > framed.log 2>&1";
    const int frc = std::system(framedCmd.c_str());
    ASSERT_TRUE(WIFEXITED(frc) && WEXITSTATUS(frc) == 0) << readAll(folder + "/framed.log").substr(0, 3000);
    std::vector<unsigned char> rendered;
    ASSERT_TRUE(readPngFile(folder + "/framed.png", pw, ph, rendered));
    const double band0 = 50.0 / areaH, band1 = 1.0 - 160.0 / areaH;
    int vx0 = areaW, vx1 = -1;
    for (int y = area.y0 + int(band0 * areaH); y <= area.y0 + int(band1 * areaH); ++y)
        for (int x = area.x0; x <= area.x1; ++x)
            if (area.differs(&rgb[(size_t(y) * w + x) * 3]))
                vx0 = std::min(vx0, x - area.x0), vx1 = std::max(vx1, x - area.x0);
    int rx0 = pw, rx1 = -1;
    for (int y = int(band0 * ph); y <= int(band1 * ph); ++y)
        for (int x = 0; x < pw; ++x) {
            const unsigned char* p = &rendered[(size_t(y) * pw + x) * 3];
            if (std::abs(p[0] - rendered[0]) + std::abs(p[1] - rendered[1]) + std::abs(p[2] - rendered[2]) > 30)
                rx0 = std::min(rx0, x), rx1 = std::max(rx1, x);
        }
    ASSERT_GE(vx1, vx0) << "no model in the view's band";
    ASSERT_GE(rx1, rx0) << "nothing rendered in the band";
    const double viewShare = double(vx1 - vx0 + 1) / areaW, povShare = double(rx1 - rx0 + 1) / pw;
    EXPECT_NEAR(povShare, viewShare, 0.04) << "the model spans " << povShare * 100 << " % of the picture's width, "
                                           << viewShare * 100 << " % of the view's";
    // And it lies where it lay: the same left edge.
    EXPECT_NEAR(double(rx0) / pw, double(vx0) / areaW, 0.04);
}

// A model opens at its last step however it arrives: on the command line, from the Open
// dialog, handed over by a second start and from the start page's recent files. The label says
// the last step and the view draws it: the last step's magenta brick shows, in a model long
// enough to be still read when its view is made.
TEST_F(ZarvoProgram, AModelOpensAtItsLastStepHoweverItArrives) {
    if (!onOwnDisplay(kNoLDrawData, "sanitizer build: the scripted clicks are checked in the plain build",
                      "xdotool not installed; skipping the ways of opening"))
        return;
    const std::string library = makeTinyLibrary(root);
    zarvo_test::writeBytes(library + "/LDConfig.ldr",
                           "0 LDraw.org Configuration File\r\n0 Name: LDConfig.ldr\r\n"
                           "0 !COLOUR Black CODE 0 VALUE #1B2A34 EDGE #808080\r\n"
                           "0 !COLOUR Red CODE 4 VALUE #C91A09 EDGE #333333\r\n"
                           "0 !COLOUR Magenta CODE 26 VALUE #E000E0 EDGE #333333\r\n");
    const std::string model = root + "/steps.ldr";
    std::string text = "0 Steps\r\n0 Name: steps.ldr\r\n";
    for (int i = 0; i < 3000; ++i)
        text += "1 4 0 0 0 10 0 0 0 1 0 0 0 10 3001.dat\r\n";
    text += "0 STEP\r\n1 0 0 -24 0 10 0 0 0 1 0 0 0 10 3001.dat\r\n0 STEP\r\n1 26 0 -48 0 10 0 0 0 1 0 0 0 10 3001.dat\r\n";
    zarvo_test::writeBytes(model, text);
    // Magenta pixels of the editing area: the last step's brick (no other part, label or compass
    // axis has that colour).
    auto lastStepPixels = [&](const std::string& way, Window main) {
        long magenta = 0;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        do {
            std::this_thread::sleep_for(500ms);
            rgb = photograph(dpy, main, "zarvo_program_laststep" + way + ".png", w, h);
            const EditAreaPicture area = analyseEditArea(rgb, w, h);
            magenta = 0;
            for (int y = area.y0; y <= area.y1; ++y)
                for (int x = area.x0; x <= area.x1; ++x) {
                    const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
                    magenta += p[0] > p[1] + 60 && p[2] > p[1] + 60;
                }
        } while (magenta < 300 && std::chrono::steady_clock::now() < deadline);
        return magenta;
    };
    // Runs the program (the model among args or not), lets open() bring the model in, and
    // answers the step label shown once the model is drawn.
    auto stepShown = [&](const std::string& way, const std::vector<std::string>& args,
                         const std::function<void(Child&, Window)>& open) {
        SCOPED_TRACE(way);
        const std::string endState = root + "/end" + way;
        setenv("ZARVO_TEST_END_STATE", endState.c_str(), 1);
        Child program;
        start(program, root, args, library, true, display, way);
        unsetenv("ZARVO_TEST_END_STATE");
        Window main = waitFor(program, [&] { return mainWindowOf(dpy, program.pid); }, 120s);
        EXPECT_NE(main, 0u) << readAll(root + "/stderr" + way + ".txt");
        if (!main)
            return std::string();
        waitForSteadyWindow(dpy, main);
        open(program, main);
        Window edited = waitFor(program, [&] { return findWindow(dpy, model + " - Zarvo", program.pid); }, 60s);
        EXPECT_NE(edited, 0u) << "the model did not open";
        if (edited) {
            waitForSteadyWindow(dpy, edited);
            EXPECT_GT(lastStepPixels(way, edited), 300) << "the view does not draw the last step";
        }
        kill(program.pid, SIGTERM);
        EXPECT_TRUE(program.wait(120s));
        program.pid = -1;
        return readAll(endState + ".step");
    };
    auto nothing = [](Child&, Window) {};
    EXPECT_EQ(stepShown("-cmdline", {model}, nothing), "Step 3/3\n");

    EXPECT_EQ(stepShown("-dialog", {},
                        [&](Child& program, Window main) {
                            xdotool(display, moveTo(main, 500, 300));
                            xdotool(display, "key ctrl+o");
                            Window dialog = waitFor(
                                program, [&] { return findAnyWindow(dpy, "Open file for editing", program.pid); }, 60s);
                            ASSERT_NE(dialog, 0u) << "no file dialog after Ctrl+O";
                            waitForSteadyWindow(dpy, dialog);
                            // A typed "/" opens the dialog's location field.
                            keyToDialog(dpy, display, dialog, "slash");
                            xdotool(display, "type --delay 20 '" + model.substr(1) + "'");
                            std::this_thread::sleep_for(500ms);
                            xdotool(display, "key Return");
                        }),
              "Step 3/3\n");

    EXPECT_EQ(stepShown("-handover", {},
                        [&](Child&, Window) {
                            Child second;
                            start(second, root, {model}, std::string(), true, display, "-second");
                            EXPECT_TRUE(second.wait(60s)) << "the second start did not end";
                            second.pid = -1;
                        }),
              "Step 3/3\n");

    EXPECT_EQ(stepShown("-recent", {},
                        [&](Child&, Window main) {
                            // The start page's first recent file lies 170 pixels below its top; it
                            // is drawn once the splash window has gone.
                            ColourBox page;
                            const auto deadline = std::chrono::steady_clock::now() + 120s;
                            do {
                                std::this_thread::sleep_for(500ms);
                                rgb = photograph(dpy, main, "zarvo_program_laststep_recent.png", w, h);
                                for (int y = 0; y < h; ++y)
                                    std::fill_n(rgb.begin() + (size_t(y) * w) * 3, size_t(std::min(w, 280)) * 3,
                                                0);
                                page = colourBox(rgb, w, h - 60, 77, 115, 166, 40);
                            } while (page.count < 10000 && std::chrono::steady_clock::now() < deadline);
                            ASSERT_GT(page.count, 10000) << "no start page";
                            xdotool(display, moveTo(main, (page.x0 + page.x1) / 2, page.y0 - 1 + 170 + 9) +
                                                 " mousemove_relative -- 1 0");
                            std::this_thread::sleep_for(500ms);
                            xdotool(display, "click 1");
                        }),
              "Step 3/3\n");
    XCloseDisplay(dpy);
    dpy = nullptr;
}

TEST_F(ZarvoProgram, TheStartPageShowsWithoutASessionAndOpensTheFileDialog) {
    if (!onOwnDisplay(kNoLDrawData, "sanitizer build: the scripted clicks are checked in the plain build",
                      "xdotool not installed; skipping the start page"))
        return;
    ASSERT_NO_FATAL_FAILURE(startProgram({}, makeTinyLibrary(root), 120s));

    // The page's background ("menuGetStarted_BG") fills a box in the middle of the window.
    ColourBox page;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    do {
        std::this_thread::sleep_for(500ms);
        rgb = photograph(dpy, win, "zarvo_program_start_page.png", w, h);
        // Between the menu bar and the status panel, which have the page's colour; the bins of
        // the left column (drawn in the same colour) are left out.
        std::vector<unsigned char> right = rgb;
        for (int y = 0; y < h; ++y)
            std::fill_n(right.begin() + (size_t(y) * w) * 3, size_t(std::min(w, 280)) * 3, 0);
        page = colourBox(right, w, h - 60, 77, 115, 166, 40);
    } while (page.count < 10000 && std::chrono::steady_clock::now() < deadline);
    ASSERT_GT(page.count, 10000) << "no start page drawn";
    const int cx = (page.x0 + page.x1) / 2, cy = (page.y0 + page.y1) / 2;
    // Centred in the editing area, right of the 275 pixel side column ("ver 275").
    EXPECT_LT(std::abs(cx - (275 + w) / 2), 20) << "the start page is not centred in the editing area";
    EXPECT_LT(std::abs(cy - (h - 37) / 2), 20) << "the start page is not centred in the canvas";
    // Framed in white, with white entry texts inside.
    EXPECT_GT(colourBox(rgb, w, h, 255, 255, 255).count, 500);

    // Entry 1 lies 6 + 32 + 12 + 22 pixels below the page's top, 18 pixels high.
    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, cx, page.y0 - 1 + 72 + 9) + " mousemove_relative -- 1 0", 5s);
    photograph(dpy, win, "zarvo_program_start_page_hot.png", w, h);
    xdotool(display, "click 1");
    Window dialog = waitFor(child, [&] { return findAnyWindow(dpy, "Open file for editing", child.pid); }, 60s);
    ASSERT_NE(dialog, 0u) << "no file dialog after the click";
    waitForSteadyWindow(dpy, dialog);
    int dw = 0, dh = 0;
    photograph(dpy, dialog, "zarvo_program_start_page_dialog.png", dw, dh);
    requestClose(dpy, dialog);
    XFlush(dpy);
    const auto gone = std::chrono::steady_clock::now() + 30s;
    while (findAnyWindow(dpy, "Open file for editing", child.pid) && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(100ms);
    closeProgram();
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// The menus in the program: Alt+E opens "Export" beside the pointer; the bar's "File" title
// opens the file menu, whose home button shows the main menu.
TEST_F(ZarvoProgram, MenusOpenFromTheirHotKeyAndTheBarAndLeadToTheMainMenu) {
    if (!onOwnDisplay(kNoLDrawData, "sanitizer build: the scripted clicks are checked in the plain build",
                      "xdotool not installed; skipping the menus"))
        return;
    ASSERT_NO_FATAL_FAILURE(startProgram({}, makeTinyLibrary(root), 120s));
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    do {
        std::this_thread::sleep_for(500ms);
        rgb = photograph(dpy, win, "zarvo_program_menus_start.png", w, h);
    } while (colourBox(rgb, w, h - 60, 77, 115, 166, 40).count < 10000 && std::chrono::steady_clock::now() < deadline);

    // The caption band of a menu window ("menu_capBG").
    auto captionBox = [&] { return colourBox(rgb, w, h, 0, 38, 140); };
    const int px = 400, py = 100;
    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, px, py), 5s);
    frames.press(display, "key alt+e");
    rgb = photograph(dpy, win, "zarvo_program_menu_export.png", w, h);
    ColourBox export_ = captionBox();
    ASSERT_GT(export_.count, 100) << "no menu window after Alt+E";
    EXPECT_NEAR(export_.x0, px + 10, 3);
    EXPECT_NEAR(export_.y0, py + 10, 3);
    frames.press(display, "key Escape", 3s);

    // The bar's first title.
    frames.press(display, moveTo(win, 20, 17), 5s);
    frames.press(display, "click 1");
    rgb = photograph(dpy, win, "zarvo_program_menu_file.png", w, h);
    const ColourBox file = captionBox();
    ASSERT_GT(file.count, 100) << "no file menu after a click on the bar";
    // The home button sits at the caption's left end.
    frames.press(display, moveTo(win, file.x0 + 14, (file.y0 + file.y1) / 2), 5s);
    frames.press(display, "click 1");
    rgb = photograph(dpy, win, "zarvo_program_menu_main.png", w, h);
    EXPECT_GT(captionBox().count, 100) << "no main menu after the home button";
    closeProgram();
}

// Files opened in one run are listed on the next run's start page; a click on one reopens it
// and the page gives way to its session.
TEST_F(ZarvoProgram, TheStartPageListsTheRecentFilesAndReopensOne) {
    if (!onOwnDisplay(kNoLDrawData, "sanitizer build: the scripted clicks are checked in the plain build",
                      "xdotool not installed; skipping the start page"))
        return;
    const std::string library = makeTinyLibrary(root);
    const std::string tower = root + "/tower.ldr", wall = root + "/wall.ldr";
    zarvo_test::writeBytes(tower, "0 Tower\r\n0 Name: tower.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    zarvo_test::writeBytes(wall, "0 Wall\r\n0 Name: wall.ldr\r\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    {
        Child first;
        start(first, root, {tower, wall}, library, true, display, "-first");
        ASSERT_GT(first.pid, 0);
        Window win = waitFor(first, [&] { return findWindow(dpy, wall + " - Zarvo", first.pid); }, 120s);
        ASSERT_NE(win, 0u) << readAll(root + "/stderr-first.txt");
        closeAndExpectCleanEnd(dpy, first, win, root, "-first");
    }
    ASSERT_NO_FATAL_FAILURE(startProgram({}, library, 120s));
    ColourBox page;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    do {
        std::this_thread::sleep_for(500ms);
        rgb = photograph(dpy, win, "zarvo_program_start_page_recent.png", w, h);
        // The bins of the left column (drawn in the page's colour) are left out.
        std::vector<unsigned char> right = rgb;
        for (int y = 0; y < h; ++y)
            std::fill_n(right.begin() + (size_t(y) * w) * 3, size_t(std::min(w, 280)) * 3, 0);
        page = colourBox(right, w, h - 60, 77, 115, 166, 40);
    } while (page.count < 10000 && std::chrono::steady_clock::now() < deadline);
    // Three entries, "Recent" and two files: 116 + 20 + 22 + 12 + 2 x 22 + 2 pixels high.
    ASSERT_NEAR(page.y1 - page.y0 + 1, 216, 3) << "the recent files are not listed";

    // The first file (the last opened) lies at 170 below the page's top.
    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, (page.x0 + page.x1) / 2, page.y0 - 1 + 170 + 9) + " mousemove_relative -- 1 0", 5s);
    xdotool(display, "click 1");
    Window edited = waitFor(child, [&] { return findWindow(dpy, wall + " - Zarvo", child.pid); }, 60s);
    ASSERT_NE(edited, 0u) << "the recent file did not open";
    // The title changes before the canvas is drawn again: pictures are taken until the page
    // has gone or the time is up.
    long pageLeft = 0;
    const auto redrawn = std::chrono::steady_clock::now() + 60s;
    do {
        std::this_thread::sleep_for(300ms);
        rgb = photograph(dpy, edited, "zarvo_program_start_page_reopened.png", w, h);
        for (int y = 0; y < h; ++y)
            std::fill_n(rgb.begin() + (size_t(y) * w) * 3, size_t(std::min(w, 280)) * 3, 0);
        pageLeft = colourBox(rgb, w, h - 60, 77, 115, 166, 40).count;
    } while (pageLeft >= 2000 && std::chrono::steady_clock::now() < redrawn);
    EXPECT_LT(pageLeft, 2000) << "the start page is still shown";
    // The bar's "Session" title: the session menu with every row, its first row the session
    // switch menu.
    frames.press(display, moveTo(edited, 80, 17), 5s);
    xdotool(display, "click 1");
    long menuPixels = 0;
    const auto opened = std::chrono::steady_clock::now() + 60s;
    do {
        std::this_thread::sleep_for(300ms);
        rgb = photograph(dpy, edited, "zarvo_program_menu_session.png", w, h);
        menuPixels = colourBox(rgb, w, h, 0, 38, 140).count;
    } while (menuPixels <= 100 && std::chrono::steady_clock::now() < opened);
    EXPECT_GT(menuPixels, 100) << "no session menu after a click on the bar";
    closeAndExpectCleanEnd(dpy, child, edited, root);
    XCloseDisplay(dpy);
}

// The menu bar across the top of the canvas: the menu titles left of the splitter, the buttons
// right of it; a click on a title opens its menu right below the bar, ALT+E opens the export
// menu beside the pointer, and the bar's lists are saved with the settings.
TEST_F(ZarvoProgram, TheMenuBarShowsItsMenusAndButtonsAndOpensAMenuBelowATitle) {
    if (!onOwnDisplay(kNoLDrawData, "sanitizer build: the scripted clicks are checked in the plain build",
                      "xdotool not installed; skipping the menu bar"))
        return;
    const std::string library = data.empty() ? makeTinyLibrary(root) : data + "/library.zip";
    ASSERT_NO_FATAL_FAILURE(startProgram({"--library", library}, std::string(), 180s));

    auto px = [&](const std::vector<unsigned char>& p, int x, int y) { return &p[(size_t(y) * w + x) * 3]; };
    auto near = [&](const std::vector<unsigned char>& p, int x, int y, int r, int g, int b) {
        const unsigned char* c = px(p, x, y);
        return std::abs(c[0] - r) <= 3 && std::abs(c[1] - g) <= 3 && std::abs(c[2] - b) <= 3;
    };
    // "menuBar_BG" (0.3, 0.45, 0.65) behind the items, the bevel lines at the band's bottom.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    do {
        std::this_thread::sleep_for(500ms);
        rgb = photograph(dpy, win, "zarvo_menubar.png", w, h);
        ASSERT_FALSE(rgb.empty());
    } while ((!near(rgb, 2, 2, 76, 115, 166) || !near(rgb, w / 2, 33, 178, 178, 178)) &&
             std::chrono::steady_clock::now() < deadline);
    ASSERT_GE(w, 500);
    EXPECT_TRUE(near(rgb, 2, 2, 76, 115, 166)) << "no menu bar at the top";
    EXPECT_TRUE(near(rgb, w / 2, 33, 178, 178, 178)) << "no bevel line under the bar";
    EXPECT_TRUE(near(rgb, w / 2, 32, 229, 229, 229)) << "no light bevel line under the bar";
    EXPECT_FALSE(near(rgb, w - 15, 40, 76, 115, 166)) << "the layout does not start below the bar";
    // The splitter ("menuBar_splitter", 0.6) between the titles and the buttons.
    int divider = -1;
    for (int x = 20; x < w - 20 && divider < 0; ++x)
        if (near(rgb, x, 17, 153, 153, 153) && near(rgb, x, 8, 153, 153, 153) && near(rgb, x, 24, 153, 153, 153))
            divider = x;
    ASSERT_GT(divider, 100) << "no splitter between the menus and the buttons";
    int white = 0, crosses = 0;
    for (int y = 4; y < 30; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* c = px(rgb, x, y);
            const bool isWhite = c[0] > 230 && c[1] > 230 && c[2] > 230;
            (x < divider ? white : crosses) += isWhite ? 1 : 0;
        }
    EXPECT_GT(white, 200) << "no menu titles left of the splitter";
    EXPECT_GT(crosses, 100) << "no buttons right of the splitter (their missing pictures show a cross)";

    // "File", the first title: its menu opens with its top-left corner at the title's left edge,
    // right below the bar.
    const std::vector<unsigned char> closed = rgb;
    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, 14, 20), 5s);
    frames.press(display, "click 1");
    rgb = photograph(dpy, win, "zarvo_menubar_file_menu.png", w, h);
    int changedBelow = 0;
    for (int y = 36; y < 120; ++y)
        for (int x = 8; x < 120; ++x)
            changedBelow += std::memcmp(px(rgb, x, y), px(closed, x, y), 3) != 0 ? 1 : 0;
    EXPECT_GT(changedBelow, 3000) << "no menu window below the title";
    EXPECT_EQ(std::memcmp(px(rgb, 2, 60), px(closed, 2, 60), 3), 0) << "the menu starts left of its title";
    EXPECT_TRUE(near(rgb, 2, 2, 76, 115, 166)) << "the bar is covered";

    // ALT+E over the editing area: the export menu opens 10 pixels right of and below the pointer.
    const int mx = w - 260, my = 90;  // room for the whole menu: a window is kept inside the canvas
    frames.press(display, moveTo(win, mx, my), 5s);
    const std::vector<unsigned char> before = photograph(dpy, win, "zarvo_menubar_before_alt_e.png", w, h);
    frames.press(display, "key alt+e");
    rgb = photograph(dpy, win, "zarvo_menubar_alt_e.png", w, h);
    auto changed = [&](int x, int y) { return std::memcmp(px(rgb, x, y), px(before, x, y), 3) != 0; };
    EXPECT_TRUE(changed(mx + 12, my + 12) && changed(mx + 40, my + 20)) << "no menu beside the pointer";
    EXPECT_FALSE(changed(mx + 8, my + 30) || changed(mx + 30, my + 8)) << "the menu is not 10 pixels off the pointer";

    closeProgram();
    const std::string cfg = readAll(root + "/config/zarvo/config/main.cfg");
    EXPECT_NE(cfg.find("showMenuBar=true"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("menuBarMenusVersion=1"), std::string::npos) << cfg;
    const size_t menus = cfg.find("<menuBarMenus>"), buttons = cfg.find("<menuBarBtns>");
    ASSERT_NE(menus, std::string::npos) << cfg;
    ASSERT_NE(buttons, std::string::npos) << cfg;
    const std::string menuLines = "<menuBarMenus>\r\nfile\r\nmodel\r\nview\r\neditSelect\r\n";
    const std::string buttonLines = "<menuBarBtns>\r\nfile_open\r\nfile_save\r\nfile_saveAll\r\nsep\r\n";
    EXPECT_EQ(cfg.substr(menus, menuLines.size()), menuLines);
    EXPECT_EQ(cfg.substr(buttons, buttonLines.size()), buttonLines);
}

namespace {

// The screen box and middle of the pixels of one colour family in a picture.
struct ColourBlob {
    long count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    double sx = 0, sy = 0;
    int cx() const { return count ? int(sx / count) : -1; }
    int cy() const { return count ? int(sy / count) : -1; }
};

// The area's panels are left out: the stepping panel and the session toolbar along its top
// (their bluish fill would pull a blue blob up), the document info icon in its bottom-right
// corner and the collapsed compass in its bottom-left one (its red and blue axes would join
// the red and blue blobs).
template <typename Is>
ColourBlob blobOf(const std::vector<unsigned char>& rgb, int w, int h, const EditAreaPicture& area, Is is) {
    const int paneW = area.x1 - area.x0 + 1, paneH = area.y1 - area.y0 + 1;
    const int compass =
        std::max(100, std::min(int(std::lround((paneW - 20) / 3.5)), std::min({paneW - 20, paneH - 20, 175})));
    ColourBlob b;
    for (int y = area.y0 + 43; y <= area.y1 && y < h; ++y)
        for (int x = area.x0; x <= area.x1 && x < w; ++x) {
            if (x >= area.x1 - 42 && y >= area.y1 - 42)
                continue;
            if (x <= area.x0 + 12 + compass && y >= area.y1 - 12 - compass)
                continue;
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            if (!area.differs(p) || !is(int(p[0]), int(p[1]), int(p[2])))  // the background is bluish too
                continue;
            ++b.count;
            b.sx += x, b.sy += y;
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        }
    return b;
}

bool reddish(int r, int g, int b) { return r > g + 60 && r > b + 60; }
bool bluish(int r, int g, int b) { return b > r + 60 && b > g + 30; }

// The matrix numbers (x y z a..i) of the first type 1 line naming the file, or empty.
std::vector<double> placementOf(const std::string& text, const std::string& file) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string type, colour, name;
        words >> type >> colour;
        std::vector<double> v(12);
        for (double& d : v)
            words >> d;
        words >> name;
        if (type == "1" && words && name == file)
            return v;
    }
    return {};
}

double offTwenty(double v) { return std::fabs(v - 20 * std::round(v / 20)); }

}  // namespace

// A red 2x4 brick beside a blue 2x4 plate: a click selects the brick, Shift+P turns part
// snapping on, and a left drag onto the plate drops it there. With snapping the brick stands on
// the plate (its bottom, 24 below its origin, on the plate top at 0) with x and z on the 20-LDU
// stud grid, unturned; without it the brick keeps its height. Either way one undo entry. F11
// then shows the snap points.
TEST_F(ZarvoProgram, ABrickDraggedOverAPlateSnapsOntoItsStudsOnlyWithPartSnapping) {
    if (!canRun(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                "xdotool not installed; skipping the scripted drag"))
        return;
    const std::string original = withCrLf("0 Snap test\n"
                                          "1 1 0 0 0 1 0 0 0 1 0 0 0 1 3020.dat\n"
                                          "1 4 130 -50 45 1 0 0 0 1 0 0 0 1 3001.dat\n");
    for (bool snapping : {true, false}) {
        SCOPED_TRACE(snapping ? "part snapping on" : "part snapping off");
        Child server;
        std::string display;
        Display* dpy = privateDisplay(server, display);
        if (!dpy)
            GTEST_SKIP() << "no virtual X server could be started; skipping the program start";
        zarvo_test::TempDir tmp;
        const std::string root = freshRoot(tmp);
        const std::string model = root + "/snap.ldr";
        zarvo_test::writeBytes(model, original);
        startFromTheRightViewAngle(root);
        const std::string endState = root + "/end-state.ldr";
        setenv("ZARVO_TEST_END_STATE", endState.c_str(), 1);
        Child child;
        Window win = startEditing(child, root, data + "/library.zip", model, dpy, display);
        unsetenv("ZARVO_TEST_END_STATE");
        ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
        const std::string tag = snapping ? "snap" : "nosnap";
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        const EditAreaPicture area =
            waitForSteadyModel(dpy, win, "zarvo_program_" + tag + "_before.png", rgb, w, h, 180s);
        ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
        const ColourBlob brick = blobOf(rgb, w, h, area, reddish);
        const ColourBlob plate = blobOf(rgb, w, h, area, bluish);
        ASSERT_GT(brick.count, 50) << "the red brick is not in view";
        ASSERT_GT(plate.count, 50) << "the blue plate is not in view";

        // Select the brick, then Shift+P with the pointer over the view.
        const std::string winId = std::to_string(win);
        const ShownFrames frames = shownFrames(dpy);
        frames.press(display, moveTo(win, brick.cx(), brick.cy()));
        frames.press(display, "mousemove_relative -- 1 0", 5s);
        frames.press(display, "click 1");
        // The ground plane (T): the automatic plane of this view angle is the side one.
        frames.press(display, "key t", 3s);
        if (snapping)
            frames.press(display, "key shift+p", 5s);

        // Drag it over the plate: the target is above the plate's middle by about the brick's
        // height on the screen (the brick's origin follows the pointer ray, its anti-studs hang
        // 24 below it).
        const int tx = plate.cx();
        const int ty = plate.cy() - (brick.y1 - brick.y0);
        xdotool(display, "mousedown 1");
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            const int x = brick.cx() + (tx - brick.cx()) * i / steps;
            const int y = brick.cy() + (ty - brick.cy()) * i / steps;
            frames.press(display, moveTo(win, x, y), 10s);
        }
        const std::vector<unsigned char> dragging =
            photograph(dpy, win, "zarvo_program_" + tag + "_dragging.png", w, h);
        // The editing grid (neutral greys) shows while the brick follows the pointer on the
        // editing plane, and hides while part snapping places it.
        auto gridPixels = [&](const std::vector<unsigned char>& px) {
            long n = 0;
            for (int y = area.y0; y <= area.y1; ++y)
                for (int x = area.x0; x <= area.x1; ++x) {
                    const unsigned char* p = &px[(size_t(y) * w + x) * 3];
                    n += std::abs(p[0] - p[1]) < 8 && std::abs(p[1] - p[2]) < 8 && p[0] >= 65 && p[0] <= 140 ? 1 : 0;
                }
            return n;
        };
        ASSERT_EQ(dragging.size(), rgb.size());
        if (snapping)
            EXPECT_LT(gridPixels(dragging), gridPixels(rgb) + 300) << "a grid while snapped";
        else
            EXPECT_GT(gridPixels(dragging), gridPixels(rgb) + 300) << "no grid while dragging";
        frames.press(display, "mouseup 1");
        // Off the model: the dropped brick as it stands.
        frames.press(display, moveTo(win, area.x0 + 8, area.y0 + 8), 10s);
        const std::vector<unsigned char> dropped = photograph(dpy, win, "zarvo_program_" + tag + "_dropped.png", w, h);
        if (snapping) {
            // F11 shows the snap points of the parts as lines; F11 again hides them.
            frames.press(display, "key F11");
            const std::vector<unsigned char> shown = photograph(dpy, win, "zarvo_program_snap_info.png", w, h);
            ASSERT_EQ(shown.size(), dropped.size());
            long changed = 0;
            for (size_t i = 0; i + 2 < shown.size(); i += 3)
                changed += std::abs(shown[i] - dropped[i]) + std::abs(shown[i + 1] - dropped[i + 1]) +
                                       std::abs(shown[i + 2] - dropped[i + 2]) > 60
                               ? 1
                               : 0;
            EXPECT_GT(changed, 50) << "F11 drew no snap points";
            frames.press(display, "key F11");
        }

        kill(child.pid, SIGTERM);
        ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
        child.pid = -1;
        XCloseDisplay(dpy);
        const std::string edited = readAll(endState + ".edited");
        ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
        EXPECT_EQ(readAll(endState), original) << "undo gives the original bytes";
        EXPECT_EQ(readAll(endState + ".undos"), "1\n") << "the drop is one undo entry";
        const std::vector<double> m = placementOf(edited, "3001.dat");
        ASSERT_EQ(m.size(), 12u) << edited;
        EXPECT_NE(placementOf(edited, "3001.dat"), placementOf(original, "3001.dat")) << "the brick moved";
        if (snapping) {
            EXPECT_NEAR(m[1], -24, 1e-6) << edited;
            EXPECT_LT(offTwenty(m[0]), 1e-6) << edited;
            EXPECT_LT(offTwenty(m[2]), 1e-6) << edited;
            EXPECT_LE(std::fabs(m[0]), 40 + 1e-6) << "over the plate: " << edited;
            EXPECT_LE(std::fabs(m[2]), 20 + 1e-6) << "over the plate: " << edited;
            const double unturned[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(m[3 + i], unturned[i], 1e-6) << edited;
        } else {
            EXPECT_NEAR(m[1], -50, 1e-6) << "moved on the editing plane only: " << edited;
        }
        EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
    }
}

// Select all, nest and end nesting by key (each change of the interaction mode starts from an
// empty selection), select all again, then Shift+C shifts the selection to the origin: the
// edited document differs and undoing every entry gives the original bytes.
TEST_F(ZarvoProgram, NestingKeysAndShiftToOriginRunInTheProgram) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted editing"))
        return;
    // The first part, the main item after select all, lies away from the origin.
    const std::string model = root + "/nest.mpd";
    const std::string original = withCrLf("0 FILE main.ldr\n0 Nest\n0 Name: main.ldr\n"
                                          "1 4 20 0 30 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                          "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 sub.ldr\n"
                                          "0 FILE sub.ldr\n0 Sub\n0 Name: sub.ldr\n"
                                          "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n");
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.mpd";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture shown = steadyModel("zarvo_program_nest_before.png", 180s);
    ASSERT_GT(shown.modelPixels, 100) << "no model in the editing area";
    const int cx = (shown.x0 + shown.x1) / 2, cy = (shown.y0 + shown.y1) / 2;
    const ShownFrames frames = shownFrames(dpy);
    frames.press(display, moveTo(win, cx, cy), 10s);
    for (const char* keys : {"ctrl+a", "n", "shift+n", "ctrl+a", "shift+c"})
        frames.press(display, std::string("key ") + keys, 5s);
    steadyModel("zarvo_program_nest_shifted.png", 60s);
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    const std::string undone = readAll(endState);
    ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
    EXPECT_EQ(differingLines(edited, original), 2) << "both top-level lines moved";
    EXPECT_NE(edited.find("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat"), std::string::npos) << edited;
    EXPECT_EQ(undone, original) << "undo through the session gives the original bytes";
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// In nested mode (key N) a click on a submodel's part selects the inner part through the
// reference, and a Control+right box around the submodel catches its inner parts, each with its
// chain from the edited subfile.
TEST_F(ZarvoProgram, NestedClickAndBoxReachIntoASubmodelInTheProgram) {
    if (!canRun(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                "xdotool not installed; skipping the scripted editing"))
        return;
    const std::string refLine = "1 1 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr";
    const std::string brick = "1 14 -20 0 0 1 0 0 0 1 0 0 0 1 3001.dat";
    const std::string small = "1 2 40 0 0 1 0 0 0 1 0 0 0 1 3003.dat";
    const std::string original = withCrLf("0 FILE main.ldr\n0 Nested\n0 Name: main.ldr\n" + refLine +
                                          "\n0 FILE sub.ldr\n0 Sub\n0 Name: sub.ldr\n" + brick + "\n" + small + "\n");
    // Starts the program on the model, enters nested mode and runs the pointer actions at the
    // model's picture box; answers the selected paths at the end, one a line.
    ShownFrames frames;
    auto run = [&](const char* shot, const std::function<void(const std::string&, Window, const EditAreaPicture&)>& act,
                   std::string& logs) {
        Child server;
        std::string display;
        Display* dpy = privateDisplay(server, display);
        if (!dpy)
            return std::string("no display");
        zarvo_test::TempDir tmp;
        const std::string root = freshRoot(tmp);
        const std::string model = root + "/nested.mpd";
        zarvo_test::writeBytes(model, original);
        const std::string endState = root + "/end-state.mpd";
        setenv("ZARVO_TEST_END_STATE", endState.c_str(), 1);
        Child child;
        start(child, root, {"--library", data + "/library.zip", model}, std::string(), true, display);
        unsetenv("ZARVO_TEST_END_STATE");
        if (child.pid <= 0)
            return std::string("not started");
        Window win = waitFor(child, [&] { return findWindow(dpy, model + " - Zarvo", child.pid); }, 180s);
        if (win == 0)
            return "no window: " + readAll(root + "/stderr.txt");
        std::vector<unsigned char> rgb;
        int w = 0, h = 0;
        const EditAreaPicture shown = waitForSteadyModel(dpy, win, std::string(shot) + "_before.png", rgb, w, h, 180s);
        if (shown.modelPixels > 100) {
            frames = shownFrames(dpy);
            frames.press(display, ::moveTo(win, (shown.x0 + shown.x1) / 2, shown.y0 + 10), 10s);
            frames.press(display, "key n", 5s);
            act(display, win, shown);
            photograph(dpy, win, std::string(shot) + "_after.png", w, h);
        }
        kill(child.pid, SIGTERM);
        child.wait(120s);
        child.pid = -1;
        XCloseDisplay(dpy);
        logs = allLogs(root + "/state");
        return shown.modelPixels > 100 ? readAll(endState + ".selection") : std::string("no model shown");
    };
    auto moveTo = [&](const std::string& display, Window win, int x, int y) {
        frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(x) + " " +
                                  std::to_string(y), 5s);
    };
    const std::string inner = refLine + " > ";

    std::string logs;
    const std::string clicked = run(
        "zarvo_program_nested_click",
        [&](const std::string& display, Window win, const EditAreaPicture& p) {
            moveTo(display, win, (p.mx0 + p.mx1) / 2, (p.my0 + p.my1) / 2);
            frames.press(display, "click 1");
        },
        logs);
    const bool onBrick = clicked == inner + brick + "\n", onSmall = clicked == inner + small + "\n";
    EXPECT_TRUE(onBrick || onSmall) << "one inner part through the reference, got:\n" << clicked;
    EXPECT_EQ(logs.find("Should not happen"), std::string::npos) << logs;

    const std::string boxed = run(
        "zarvo_program_nested_box",
        [&](const std::string& display, Window win, const EditAreaPicture& p) {
            const int x0 = std::max(p.x0 + 2, p.mx0 - 30), y0 = std::max(p.y0 + 2, p.my0 - 30);
            const int x1 = std::min(p.x1 - 2, p.mx1 + 30), y1 = std::min(p.y1 - 2, p.my1 + 30);
            moveTo(display, win, x0, y0);
            xdotool(display, "keydown ctrl");
            xdotool(display, "mousedown 3");
            moveTo(display, win, (x0 + x1) / 2, (y0 + y1) / 2);
            moveTo(display, win, x1, y1);
            frames.press(display, "mouseup 3");
            xdotool(display, "keyup ctrl");
        },
        logs);
    EXPECT_NE(boxed.find(inner + brick + "\n"), std::string::npos) << boxed;
    EXPECT_NE(boxed.find(inner + small + "\n"), std::string::npos) << boxed;
    EXPECT_EQ(std::count(boxed.begin(), boxed.end(), '\n'), 2) << "only the inner parts:\n" << boxed;
    EXPECT_EQ(logs.find("Should not happen"), std::string::npos) << logs;
}

// From the main menu to the Preferences menu, its LDraw options (every row without a scroll
// bar) and the Edit menu, by clicks on their rows.
TEST_F(ZarvoProgram, PreferencesLDrawAndEditMenusOpenFromTheMainMenuRows) {
    if (!onOwnDisplay(kNoLDrawData, "sanitizer build: the scripted clicks are checked in the plain build",
                      "xdotool not installed; skipping the menus"))
        return;
    ASSERT_NO_FATAL_FAILURE(startProgram({}, makeTinyLibrary(root), 120s));
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    do {
        std::this_thread::sleep_for(500ms);
        rgb = photograph(dpy, win, "zarvo_program_prefs_start.png", w, h);
    } while (colourBox(rgb, w, h - 60, 77, 115, 166, 40).count < 10000 && std::chrono::steady_clock::now() < deadline);

    const ShownFrames frames = shownFrames(dpy);
    auto click = [&](int x, int y) {
        frames.press(display, moveTo(win, x, y), 5s);
        frames.press(display, "click 1");
    };
    // The menu window under its caption band ("menu_capBG"): top-left corner, height, rows.
    struct MenuShot {
        ColourBox caption;
        int height = 0;
    };
    auto shoot = [&](const char* file) {
        rgb = photograph(dpy, win, file, w, h);
        MenuShot shot;
        shot.caption = colourBox(rgb, w, h, 0, 38, 140);
        if (shot.caption.count == 0)
            return shot;
        // Down the window's white frame ("menu_border") left of the caption band.
        const int x = shot.caption.x0 - 1;
        int y = shot.caption.y0;
        while (y < h) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            if (p[0] < 250 || p[1] < 250 || p[2] < 250)
                break;
            ++y;
        }
        shot.height = y - shot.caption.y0 + 1;  // from the frame line above the band
        return shot;
    };
    // Row i's middle for a window of `rows` rows: content from 37, rows a pitch apart.
    auto rowY = [](const MenuShot& s, int rows, int i) {
        const int pitch = (s.height - 38) / rows;
        return s.caption.y0 + 37 + i * pitch + pitch / 2 - 2;
    };

    click(20, 17);  // the bar's first title: the File menu
    MenuShot file = shoot("zarvo_program_prefs_file.png");
    ASSERT_GT(file.caption.count, 100) << "no file menu after a click on the bar";
    click(file.caption.x0 + 14, (file.caption.y0 + file.caption.y1) / 2);  // its home button
    MenuShot main = shoot("zarvo_program_prefs_main.png");
    ASSERT_GT(main.caption.count, 100) << "no main menu after the home button";
    // File, Session, View, Edit, Scripts, line, Color bin, Part bin, Source, line, Preferences, About.
    const int pitch = (main.height - 38) / 12;
    ASSERT_GE(pitch, 12);
    click(main.caption.x0 + 40, rowY(main, 12, 10));
    MenuShot prefs = shoot("zarvo_program_menu_prefs.png");
    ASSERT_GT(prefs.caption.count, 100) << "no Preferences menu";
    EXPECT_NEAR(prefs.height, 6 * pitch + 38, 3);

    click(prefs.caption.x0 + 40, rowY(prefs, 6, 0));
    MenuShot ldraw = shoot("zarvo_program_menu_ldraw.png");
    ASSERT_GT(ldraw.caption.count, 100) << "no LDraw menu";
    // Every option row, or as many as the 800 x 600 canvas holds (the window then scrolls).
    EXPECT_GE(ldraw.height, 20 * pitch + 38);
    EXPECT_LE(ldraw.caption.y0 + ldraw.height, h);

    click(ldraw.caption.x0 + 14, (ldraw.caption.y0 + ldraw.caption.y1) / 2);
    main = shoot("zarvo_program_prefs_main2.png");
    click(main.caption.x0 + 40, rowY(main, 12, 3));
    MenuShot edit = shoot("zarvo_program_menu_edit.png");
    ASSERT_GT(edit.caption.count, 100) << "no Edit menu";
    EXPECT_NEAR(edit.height, 15 * pitch + 38, 3);
    closeProgram();
}

// The first picture after loading, with the pointer never over the window, equals the one drawn
// again after the pointer crossed the model: the menu bar's text drawn before the view
// in the same frame must leave no texture or blending to the model's faces.
TEST_F(ZarvoProgram, TheFirstPictureOfAModelMatchesItsRedrawAfterAPointerCrossing) {
    if (!onOwnDisplay(kNeedsLDrawData, nullptr, "xdotool not installed; skipping the scripted pointer"))
        return;
    ASSERT_TRUE(xdotool(display, "mousemove 10 10"));
    const std::string model = data + kMoonBuggy;
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    std::vector<unsigned char> first;
    const EditAreaPicture a = waitForSteadyModel(dpy, win, "zarvo_program_first_picture.png", first, w, h, 180s);
    ASSERT_GT(a.modelPixels, 100) << "no model in the editing area";

    // Across the model (hovered parts are drawn again) and out of the window (the view again,
    // with nothing hovered).
    const ShownFrames frames = shownFrames(dpy);
    for (int i = 1; i < 8; ++i)
        ASSERT_TRUE(frames.press(display, moveTo(win, a.mx0 + (a.mx1 - a.mx0) * i / 8, a.my0 + (a.my1 - a.my0) * i / 8),
                                 10s));
    frames.press(display, "mousemove 10 10", 5s);
    // A slow build may still be drawing the last hovered frame: the picture is taken once two
    // photographs a second apart agree.
    std::vector<unsigned char> redrawn = photograph(dpy, win, "zarvo_program_first_picture_redrawn.png", w, h);
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(1s);
        std::vector<unsigned char> again = photograph(dpy, win, "zarvo_program_first_picture_redrawn.png", w, h);
        const bool steady = again == redrawn;
        redrawn = std::move(again);
        if (steady)
            break;
    }
    ASSERT_EQ(redrawn.size(), first.size());
    long differing = 0;
    for (int y = a.my0; y <= a.my1; ++y)
        for (int x = a.mx0; x <= a.mx1; ++x) {
            const size_t i = (size_t(y) * w + x) * 3;
            differing += std::abs(first[i] - redrawn[i]) + std::abs(first[i + 1] - redrawn[i + 1]) +
                                     std::abs(first[i + 2] - redrawn[i + 2]) >
                                 30
                             ? 1
                             : 0;
        }
    EXPECT_LT(differing, a.modelPixels / 50 + 50) << "of " << a.modelPixels << " model pixels";
    closeProgram();
}

namespace {

// The model pixel nearest to (x, y) whose neighbours 3 pixels around differ from the background
// as well; false when none lies within 60 pixels.
bool modelPixelNear(const EditAreaPicture& a, const std::vector<unsigned char>& rgb, int w, int& x, int& y) {
    for (int r = 0; r < 60; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int px = x + dx, py = y + dy;
                if ((std::abs(dx) != r && std::abs(dy) != r) || px < a.x0 + 3 || px > a.x1 - 3 || py < a.y0 + 3 ||
                    py > a.y1 - 3)
                    continue;
                bool inside = true;
                for (int k = -3; k <= 3 && inside; ++k)
                    inside = a.differs(&rgb[(size_t(py + k) * w + px) * 3]) &&
                             a.differs(&rgb[(size_t(py) * w + px + k) * 3]);
                if (inside) {
                    x = px;
                    y = py;
                    return true;
                }
            }
    return false;
}

// With the selection's pin shown, the pixel well inside one arm of the move mode's (M) arrow
// cross, about halfway out: the handle that moves the selection along that arm. The cross is
// told from the rotate mode's (R) wheel by the pixels that change; move mode stays on. rgb
// holds the picture with the cross (<stem>_shown.png).
bool findMoveArm(Display* dpy, Window win, const std::string& display, const EditAreaPicture& area,
                 const std::string& stem, std::vector<unsigned char>& rgb, int& w, int& h, int& pinX, int& pinY,
                 std::string& why, const ShownFrames& frames) {
    rgb = photograph(dpy, win, stem + "_shown.png", w, h);
    frames.press(display, "key r");
    const std::vector<unsigned char> unselected = photograph(dpy, win, stem + "_wheel_first.png", w, h);
    frames.press(display, "key m");
    if (rgb.size() != unselected.size()) {
        why = "the window changed size";
        return false;
    }
    std::vector<char> cross(size_t(w) * h, 0);
    long n = 0, sx = 0, sy = 0;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            const unsigned char* q = &unselected[(size_t(y) * w + x) * 3];
            const int changed = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            // (Darker than the background, which the moving info panel uncovers.)
            if (changed > 60 && p[2] > p[0] + 40 && p[2] > p[1] + 15 && p[0] < 100 && p[1] < 120) {
                cross[size_t(y) * w + x] = 1;
                ++n;
                sx += x;
                sy += y;
            }
        }
    if (n <= 20) {
        why = "no pin cross in " + stem + "_shown.png";
        return false;
    }
    const double mx = double(sx) / n, my = double(sy) / n;
    double reach = 0;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x)
            if (cross[size_t(y) * w + x])
                reach = std::max(reach, std::hypot(x - mx, y - my));
    pinX = pinY = -1;
    // A 3x3 block of the arm; an arm seen almost edge on is thinner: a row of 3 with a pixel
    // above or below.
    auto at = [&](int x, int y) { return cross[size_t(y) * w + x] != 0; };
    for (int pass = 0; pass < 2 && pinX < 0; ++pass) {
        double best = 1e9;
        for (int y = area.y0 + 1; y < area.y1; ++y)
            for (int x = area.x0 + 1; x < area.x1; ++x) {
                bool solid = true;
                if (pass == 0) {
                    for (int k = 0; k < 9 && solid; ++k)
                        solid = at(x + k % 3 - 1, y + k / 3 - 1);
                } else {
                    solid = at(x - 1, y) && at(x, y) && at(x + 1, y) && (at(x, y - 1) || at(x, y + 1));
                }
                const double off = std::fabs(std::hypot(x - mx, y - my) - 0.55 * reach);
                if (solid && off < best)
                    best = off, pinX = x, pinY = y;
            }
    }
    if (pinX < 0) {
        why = "no solid arm of the pin cross";
        return false;
    }
    return true;
}

// A left (or right) button drag from where the pointer is, in steps of (dx, dy), each
// move followed by the frames it causes.
void dragBy(const std::string& display, const ShownFrames& frames, int button, int steps, int dx, int dy) {
    xdotool(display, "mousedown " + std::to_string(button));
    for (int i = 0; i < steps; ++i)
        frames.press(display, "mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy), 10s);
}

}  // namespace

TEST_F(ZarvoProgram, PinAndRectangleDragsMoveTheSelectionTheCompassSwitchesToTwoDAndABoxSelects) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted editing"))
        return;
    const std::string model = root + "/buggy.mpd";
    // With LF line ends: a save keeps them.
    std::string original = withCrLf(readAll(data + kMoonBuggy));
    original.erase(std::remove(original.begin(), original.end(), '\r'), original.end());
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.mpd";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture area = steadyModel("zarvo_program_handles_before.png", 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";

    // Select a part low at the front (a wheel: the pin's foot stands in free space above it);
    // the move mode (M) gives the pin its cross.
    // The model's own box: the labels along the top, the compass in the lower left corner and
    // the document icon in the lower right one left out.
    int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
    for (int y = area.y0 + 50; y <= area.y1 - 45; ++y)
        for (int x = area.x0; x <= area.x1 - 45; ++x)
            if ((x > area.x0 + 190 || y < area.y1 - 190) && area.differs(&rgb[(size_t(y) * w + x) * 3]))
                bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
    ASSERT_GT(bx1 - bx0, 50) << "no model box";
    int cx = bx0 + (bx1 - bx0) * 17 / 100, cy = by0 + (by1 - by0) * 72 / 100;
    ASSERT_TRUE(modelPixelNear(area, rgb, w, cx, cy));
    const ShownFrames frames = shownFrames(dpy);
    ASSERT_TRUE(frames.press(display, moveTo(win, cx, cy), 10s));
    frames.press(display, "mousemove_relative -- 1 0", 5s);
    frames.press(display, "click 1");
    frames.press(display, moveTo(win, area.x0 + 8, area.y0 + 8), 10s);
    // The ground plane (T): the automatic plane of this view angle is the side one.
    frames.press(display, "key t", 3s);
    frames.press(display, "key m");
    int pinX = -1, pinY = -1;
    std::string why;
    ASSERT_TRUE(findMoveArm(dpy, win, display, area, "zarvo_program_pin", rgb, w, h, pinX, pinY, why, frames)) << why;
    long n = 0, sx = 0, sy = 0;
    ASSERT_TRUE(frames.press(display, moveTo(win, pinX - 1, pinY), 10s));
    frames.press(display, "mousemove_relative -- 1 0", 5s);
    dragBy(display, frames, 1, 3, 20, 0);
    photograph(dpy, win, "zarvo_program_pin_dragging.png", w, h);
    frames.press(display, "mouseup 1");
    EXPECT_TRUE(logShows(root, "Handle drag in tool mode 4: committed (perspective view).", 30s))
        << allLogs(root + "/state");
    frames.press(display, moveTo(win, area.x0 + 8, area.y0 + 8), 10s);
    const std::vector<unsigned char> moveMode = photograph(dpy, win, "zarvo_program_pin_dragged.png", w, h);

    // The rotate mode (R) puts the wheel where the cross was; dragging round it turns the
    // selection and the angle label follows.
    frames.press(display, "key r");
    const std::vector<unsigned char> rotateMode = photograph(dpy, win, "zarvo_program_pin_wheel.png", w, h);
    ASSERT_EQ(moveMode.size(), rotateMode.size());
    n = sx = sy = 0;
    int reachX = 0, reachY = 0;
    std::vector<std::pair<int, int>> gone;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x) {
            const unsigned char* p = &moveMode[(size_t(y) * w + x) * 3];
            const unsigned char* q = &rotateMode[(size_t(y) * w + x) * 3];
            const int changed = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            if (changed > 60 && p[2] > p[0] + 40 && p[2] > p[1] + 15 && p[0] < 100 && p[1] < 120) {
                gone.emplace_back(x, y);
                ++n;
                sx += x;
                sy += y;
            }
        }
    ASSERT_GT(n, 20) << "the cross did not give way to the wheel (zarvo_program_pin_wheel.png)";
    const int px = int(sx / n), py = int(sy / n);
    for (const auto& [x, y] : gone)
        reachX = std::max(reachX, std::abs(x - px)), reachY = std::max(reachY, std::abs(y - py));
    ASSERT_TRUE(frames.press(display, moveTo(win, px - reachX / 2, py), 10s));
    frames.press(display, "mousemove_relative -- 0 1", 5s);
    frames.press(display, "mousedown 1", 2s);
    frames.press(display, moveTo(win, px - reachX / 3, py + reachY / 3), 10s);
    frames.press(display, moveTo(win, px, py + reachY / 2), 10s);
    frames.press(display, moveTo(win, px + reachX / 3, py + reachY / 3), 10s);
    photograph(dpy, win, "zarvo_program_pin_rotating.png", w, h);
    frames.press(display, "mouseup 1");
    EXPECT_TRUE(logShows(root, "Handle drag in tool mode 6: committed (perspective view).", 30s))
        << allLogs(root + "/state");
    photograph(dpy, win, "zarvo_program_pin_rotated.png", w, h);

    // The compass in the pane's lower left corner expands under the pointer; its "3D" label
    // (bottom row, right-aligned 10 pixels inside) switches the view to the orthographic one.
    const int paneW = area.x1 - area.x0 + 1, paneH = area.y1 - area.y0 + 1;
    const int small = std::max(100, std::min(int(std::lround((paneW - 20) / 3.5)), std::min({paneW - 20, paneH - 20, 175})));
    const int large = std::max(200, std::min(int(std::lround((paneW - 20) / 2.5)), std::min({paneW - 20, paneH - 20, 300})));
    frames.press(display, moveTo(win, area.x0 + 10 + small / 2, area.y1 - 10 - small / 2) + " mousemove_relative -- 1 1", 5s);
    photograph(dpy, win, "zarvo_program_compass_open.png", w, h);
    frames.press(display, moveTo(win, area.x0 + large - 14, area.y1 - 26), 10s);
    photograph(dpy, win, "zarvo_program_compass_label.png", w, h);
    frames.press(display, "click 1");
    frames.press(display, moveTo(win, area.x0 + 8, area.y0 + 8), 10s);
    rgb = photograph(dpy, win, "zarvo_program_compass_2d.png", w, h);

    // The edit rectangle round the selection (its exact frame colour): its left edge moves the
    // selection across the screen.
    int fx0 = w, fy0 = h, fx1 = -1, fy1 = -1;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            if (p[0] == 0 && p[1] == 255 && p[2] == 255)
                fx0 = std::min(fx0, x), fx1 = std::max(fx1, x), fy0 = std::min(fy0, y), fy1 = std::max(fy1, y);
        }
    ASSERT_GT(fx1 - fx0, 10) << "no edit rectangle in zarvo_program_compass_2d.png";
    ASSERT_TRUE(frames.press(display, moveTo(win, fx0, (fy0 + fy1) / 2), 10s));
    frames.press(display, "mousemove_relative -- 1 0", 5s);
    dragBy(display, frames, 1, 3, 15, 0);
    frames.press(display, "mouseup 1");
    EXPECT_TRUE(logShows(root, "Handle drag in tool mode 4: committed (orthographic view).", 30s))
        << allLogs(root + "/state");
    photograph(dpy, win, "zarvo_program_rect_dragged.png", w, h);

    // A corner of the rectangle turns the selection: the pie and the angle label show while
    // the pointer goes round.
    frames.press(display, moveTo(win, area.x0 + 8, area.y0 + 8), 10s);
    rgb = photograph(dpy, win, "zarvo_program_rect_moved.png", w, h);
    fx0 = w, fy0 = h, fx1 = -1, fy1 = -1;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            if (p[0] == 0 && p[1] == 255 && p[2] == 255)
                fx0 = std::min(fx0, x), fx1 = std::max(fx1, x), fy0 = std::min(fy0, y), fy1 = std::max(fy1, y);
        }
    ASSERT_GT(std::min(fx1 - fx0, fy1 - fy0), 30) << "no edit rectangle in zarvo_program_rect_moved.png";
    ASSERT_TRUE(frames.press(display, moveTo(win, fx1 - 8, fy0 + 8), 10s));
    frames.press(display, "mousemove_relative -- 0 1", 5s);
    dragBy(display, frames, 1, 3, 0, (fy1 - fy0) / 2);
    photograph(dpy, win, "zarvo_program_rect_rotating.png", w, h);
    frames.press(display, "mouseup 1");
    EXPECT_TRUE(logShows(root, "Handle drag in tool mode 6: committed (orthographic view).", 30s))
        << allLogs(root + "/state");
    photograph(dpy, win, "zarvo_program_rect_rotated.png", w, h);

    // Control with a right-button drag draws the box and adds what it holds to the selection.
    // (Off the step label in the top left corner.)
    frames.press(display, moveTo(win, area.x0 + 120, area.y0 + 60), 10s);
    frames.press(display, "keydown ctrl", 5s);
    dragBy(display, frames, 3, 4, (paneW - 160) / 4, (paneH - 120) / 4);
    photograph(dpy, win, "zarvo_program_box_drag.png", w, h);
    // The wheel pulls the box's back face toward the viewer and back to the far plane.
    size_t n0 = frames.count();
    for (int i = 0; i < 10; ++i)
        xdotool(display, "click 5");
    frames.settle(n0);
    photograph(dpy, win, "zarvo_program_box_depth.png", w, h);
    n0 = frames.count();
    for (int i = 0; i < 10; ++i)
        xdotool(display, "click 4");
    frames.settle(n0);
    frames.press(display, "mouseup 3");
    frames.press(display, "keyup ctrl", 5s);
    ASSERT_TRUE(logShows(root, "Box selection: ", 30s)) << allLogs(root + "/state");
    const std::string log = allLogs(root + "/state");
    const int added = std::atoi(log.c_str() + log.rfind("Box selection: ") + std::strlen("Box selection: "));
    EXPECT_GE(added, 2) << "the box holds several parts";
    photograph(dpy, win, "zarvo_program_box_selected.png", w, h);

    // Ending by signal writes the edited document and the one after undoing every entry.
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
    EXPECT_EQ(differingLines(edited, original), 1) << "one part moved and turned by the drags";
    EXPECT_EQ(readAll(endState), original) << "undo through the session gives the original bytes";
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// A part of the Falcon dragged by its pin in 20 pointer moves: the status line's render time
// after each move is read (the program writes each shown figure to ZARVO_TEST_RENDER_TIMES),
// the part moves and the drag is one committed edit.
TEST_F(ZarvoProgram, TheFalconsPinDragShowsARenderTimeAfterEachOfTwentyMoves) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the Falcon in the window is checked in the plain build",
                      "xdotool not installed; skipping the drag"))
        return;
    const std::string model = data + kFalcon;
    const std::string times = root + "/render-times.txt";
    setenv("ZARVO_TEST_RENDER_TIMES", times.c_str(), 1);
    win = startEditing(child, root, data + "/library.zip", model, dpy, display);
    unsetenv("ZARVO_TEST_RENDER_TIMES");
    ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
    const EditAreaPicture start = steadyModel("zarvo_program_falcon_pin.png", 300s, 3s);
    ASSERT_GT(start.modelPixels, 1000) << "no model in the editing area";
    // Each input waits for the frames it causes: under load a frame of the Falcon takes seconds.
    const ShownFrames frames{times};
    // The view turned to look down on the hull (a right-button drag up from the middle): the
    // pin's arrow cross lies in the horizontal plane and shows its arms from above.
    ASSERT_TRUE(frames.press(display, moveTo(win, (start.x0 + start.x1) / 2, (start.y0 + start.y1) / 2), 10s));
    dragBy(display, frames, 3, 1, 0, -(start.y1 - start.y0) / 12);
    xdotool(display, "mouseup 3");
    ASSERT_TRUE(logShows(root, "View orbit: turned ", 120s)) << allLogs(root + "/state");
    const EditAreaPicture area = steadyModel("zarvo_program_falcon_pin_above.png", 120s, 3s);
    // A part in the middle of the hull, then move mode: the pin stands over it.
    int cx = (area.mx0 + area.mx1) / 2, cy = (area.my0 + area.my1) / 2;
    ASSERT_TRUE(modelPixelNear(area, rgb, w, cx, cy));
    ASSERT_TRUE(frames.press(display, moveTo(win, cx, cy), 10s));
    frames.press(display, "mousemove_relative -- 1 0", 10s);
    frames.press(display, "click 1");
    frames.press(display, moveTo(win, area.x0 + 8, area.y0 + 8), 10s);  // (no frame if nothing was hot)
    // The ground plane (T): the automatic plane of this view angle is the side one.
    frames.press(display, "key t", 3s);
    frames.press(display, "key m");
    int pinX = -1, pinY = -1;
    std::string why;
    ASSERT_TRUE(
        findMoveArm(dpy, win, display, area, "zarvo_program_falcon_pin", rgb, w, h, pinX, pinY, why, frames))
        << why;
    ASSERT_TRUE(frames.press(display, moveTo(win, pinX - 1, pinY), 10s));
    frames.press(display, "mousemove_relative -- 1 0", 10s);
    const std::vector<unsigned char> before = photograph(dpy, win, "zarvo_program_falcon_pin_before.png", w, h);

    // Twenty moves; after each, the figure the next frame shows.
    auto figures = [&] {
        std::vector<std::string> out;
        std::istringstream in(readAll(times));
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                out.push_back(line);
        return out;
    };
    frames.press(display, "mousedown 1", 2s);
    std::vector<double> shown;
    for (int move = 0; move < 20; ++move) {
        const size_t had = figures().size();
        // Far enough to pass a step of the default (10 LDU) move grid each time.
        xdotool(display, "mousemove_relative -- 12 0");
        std::vector<std::string> now;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        do {
            std::this_thread::sleep_for(50ms);
            now = figures();
        } while (now.size() <= had && std::chrono::steady_clock::now() < deadline);
        ASSERT_GT(now.size(), had) << "no render time shown after move " << move + 1;
        // "12 ms (~83 fps)" or "<1 ms (>1000 fps)".
        const std::string& last = now.back();
        ASSERT_NE(last.find(" ms ("), std::string::npos) << last;
        shown.push_back(last[0] == '<' ? 0.5 : std::atof(last.c_str()));
    }
    photograph(dpy, win, "zarvo_program_falcon_pin_dragging.png", w, h);
    frames.press(display, "mouseup 1", 30s);
    EXPECT_TRUE(logShows(root, "Handle drag in tool mode 4: committed (perspective view).", 60s))
        << allLogs(root + "/state");
    const std::vector<unsigned char> after = photograph(dpy, win, "zarvo_program_falcon_pin_after.png", w, h);
    EXPECT_TRUE(before != after) << "the dragged part did not move";
    ASSERT_EQ(shown.size(), 20u);
    std::vector<double> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    std::printf("pin drag render ms: median %.1f, first %.1f, last %.1f\n", (sorted[9] + sorted[10]) / 2, shown.front(),
                shown.back());
    // The edited model ends with the program (no save question on a signal).
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
}

// The library's search paths dialog and the hot-key dialog open from their actions (here on hot
// keys set in "main.hkc") over the running program and close again.
TEST_F(ZarvoProgram, TheSearchPathsAndHotKeyDialogsOpenFromTheirHotKeys) {
    if (!onOwnDisplay(kNoLDrawData, "sanitizer build: the scripted keys are checked in the plain build",
                      "xdotool not installed; skipping the search paths dialog"))
        return;
    for (const char* d : {"/config/zarvo", "/config/zarvo/config"})
        mkdir((root + d).c_str(), 0777);
    ASSERT_TRUE(zarvo_test::writeBytes(root + "/config/zarvo/config/main.hkc",
                                       "[globalHotKeys]\r\nldraw_searchLocsDlg=CTRL+F09\r\nmenuMan_hotKeyManDlg=CTRL+F10\r\n"
                                       "menuMan_menuBarCfgDlg=CTRL+F11\r\nldraw_configFilesDlg=CTRL+F12\r\n"));
    ASSERT_NO_FATAL_FAILURE(startProgram({}, makeTinyLibrary(root), 120s));
    // Keys go to the window under the pointer: once the start has ended and the splash has gone.
    ASSERT_TRUE(logShows(root, "to file change watch list. | done", 120s)) << allLogs(root + "/state");
    ASSERT_NE(waitFor(child, [&] { return onlyWindowShown(dpy, child.pid, win) ? win : 0; }, 120s), 0u)
        << "another window of the program stays over the main window";
    const ShownFrames frames = shownFrames(dpy);
    ASSERT_TRUE(frames.press(display, "mousemove --window " + std::to_string(win) + " 400 300", 5s));
    xdotool(display, "key ctrl+F9");
    Window dialog = waitFor(child, [&] { return findAnyWindow(dpy, "LDraw search paths", child.pid); }, 60s);
    ASSERT_NE(dialog, 0u) << "no search paths dialog after the hot key";
    waitForSteadyWindow(dpy, dialog);
    int dw = 0, dh = 0;
    const std::vector<unsigned char> rgb = photograph(dpy, dialog, "zarvo_program_search_paths.png", dw, dh);
    EXPECT_GT(dw, 600);
    requestClose(dpy, dialog);
    XFlush(dpy);
    const auto gone = std::chrono::steady_clock::now() + 30s;
    while (findAnyWindow(dpy, "LDraw search paths", child.pid) && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(findAnyWindow(dpy, "LDraw search paths", child.pid), 0u);

    ASSERT_TRUE(xdotool(display, "mousemove --window " + std::to_string(win) + " 400 300"));
    xdotool(display, "key ctrl+F10");
    Window hotKeys = waitFor(child, [&] { return findAnyWindow(dpy, "Hotkey management", child.pid); }, 60s);
    ASSERT_NE(hotKeys, 0u) << "no hot-key dialog after the hot key";
    waitForSteadyWindow(dpy, hotKeys);
    photograph(dpy, hotKeys, "zarvo_program_hotkeys.png", dw, dh);
    EXPECT_GT(dw, 600);
    requestClose(dpy, hotKeys);
    XFlush(dpy);
    const auto closed = std::chrono::steady_clock::now() + 30s;
    while (findAnyWindow(dpy, "Hotkey management", child.pid) && std::chrono::steady_clock::now() < closed)
        std::this_thread::sleep_for(100ms);

    // The menu bar configuration and the colour configuration files likewise.
    struct Other {
        const char *keys, *title, *picture;
    } const others[] = {{"ctrl+F11", "Menubar configuration", "zarvo_program_menubar.png"},
                        {"ctrl+F12", "LDraw configuration files", "zarvo_program_cfgfiles.png"}};
    for (const auto& [keys, title, picture] : others) {
        ASSERT_TRUE(xdotool(display, "mousemove --window " + std::to_string(win) + " 400 300"));
        xdotool(display, std::string("key ") + keys);
        Window shown = waitFor(child, [&] { return findAnyWindow(dpy, title, child.pid); }, 60s);
        ASSERT_NE(shown, 0u) << "no \"" << title << "\" after " << keys;
        waitForSteadyWindow(dpy, shown);
        photograph(dpy, shown, picture, dw, dh);
        requestClose(dpy, shown);
        XFlush(dpy);
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (findAnyWindow(dpy, title, child.pid) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(100ms);
    }
    closeProgram();
    EXPECT_EQ(allLogs(root + "/state").find("can not be shown yet"), std::string::npos);
}

// The session toolbar's subfile name and grouping-layer line open their menus beside the
// pointer; a right click in the view opens the Edit menu there, and its selection info row
// switches the length labels between the two selected bricks on.
TEST_F(ZarvoProgram, ToolbarAndPartInfoMenusOpenBesideThePointerAndSelectionLabelsShowLengths) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted pointer is checked in the plain build",
                      "xdotool not installed; skipping the scripted pointer"))
        return;
    const std::string model = root + "/two.ldr";
    zarvo_test::writeBytes(model, "0 Two bricks\r\n0 Name: two.ldr\r\n"
                                  "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                  "1 1 80 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture area = steadyModel("zarvo_program_menus_before.png", 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
    const ShownFrames frames = shownFrames(dpy);
    auto moveTo = [&](int x, int y) {
        frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(x) + " " +
                                  std::to_string(y) + " mousemove_relative -- 1 0", 5s);
    };
    auto click = [&](int x, int y, int button) {
        moveTo(x, y);
        frames.press(display, "click " + std::to_string(button));
    };
    // The menu window's caption band ("menu_capBG") and its height down the white frame.
    struct MenuShot {
        ColourBox caption;
        int height = 0;
    };
    auto shoot = [&](const char* file) {
        rgb = photograph(dpy, win, file, w, h);
        MenuShot shot;
        shot.caption = colourBox(rgb, w, h, 0, 38, 140);
        if (shot.caption.count == 0)
            return shot;
        const int x = shot.caption.x0 - 1;
        int y = shot.caption.y0;
        while (y < h) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            if (p[0] < 250 || p[1] < 250 || p[2] < 250)
                break;
            ++y;
        }
        shot.height = y - shot.caption.y0 + 1;
        return shot;
    };
    auto rowY = [](const MenuShot& s, int rows, int i) {
        const int pitch = (s.height - 38) / rows;
        return s.caption.y0 + 37 + i * pitch + pitch / 2 - 2;
    };
    // Through the close button at the caption band's right end (ESC would drop the selection).
    auto closeMenus = [&](const char* file) {
        MenuShot left = shoot(file);
        if (left.caption.count > 0) {
            click(left.caption.x1 - 12, (left.caption.y0 + left.caption.y1) / 2, 1);
            left = shoot(file);
        }
        EXPECT_EQ(left.caption.count, 0) << "a menu stays open";
    };

    // Over the collapsed toolbar it expands; a click on the subfile name (its top row) opens
    // the session-switch menu ("Change current session") beside the pointer.
    const int nx = area.x1 - 14, ny = area.y0 + 16;
    moveTo(nx, ny);
    rgb = photograph(dpy, win, "zarvo_program_menus_toolbar.png", w, h);
    // Inside the panel's white frame: the name's own pixels.
    const PixelBox name = pixelsWhere(rgb, w, h, area.x1 - 250, area.y0 + 12, area.x1 - 12, area.y0 + 34,
                                      [](const unsigned char* p, size_t) { return p[0] > 235 && p[1] > 235 && p[2] > 235; });
    ASSERT_TRUE(name.found()) << "no subfile name in the toolbar";
    click((name.x0 + name.x1) / 2, (name.y0 + name.y1) / 2, 1);
    const MenuShot session = shoot("zarvo_program_menus_session.png");
    ASSERT_GT(session.caption.count, 100) << "no menu after a click on the subfile name";
    const int sy = (name.y0 + name.y1) / 2;
    EXPECT_LE(session.caption.y0, sy + 18) << "the session-switch menu is not beside the pointer";
    EXPECT_GE(session.caption.x1, (name.x0 + name.x1) / 2) << "the session-switch menu is not beside the pointer";
    // One row for the one session: far shorter than the whole Session menu.
    EXPECT_LT(session.height, 200) << "the whole Session menu, not the session-switch menu";
    closeMenus("zarvo_program_menus_session_closed.png");

    // The grouping-layer line (light grey, below the tabs) opens the grouping-layer menu.
    moveTo(nx, ny);
    rgb = photograph(dpy, win, "zarvo_program_menus_toolbar2.png", w, h);
    const auto lineGrey = [](const unsigned char* p, size_t) {
        return p[0] >= 236 && p[0] <= 248 && p[1] >= 236 && p[1] <= 248 && p[2] >= 236 && p[2] <= 248;
    };
    const int tx0 = std::max(area.x0, area.x1 - 700);
    const PixelBox tabs = pixelsWhere(rgb, w, h, tx0, area.y0, area.x1, area.y0 + 160,
                                      [](const unsigned char* p, size_t) { return yellow(p); });
    ASSERT_TRUE(tabs.found()) << "the toolbar did not expand again";
    const PixelBox layer = pixelsWhere(rgb, w, h, tx0, tabs.y1 + 6, area.x1, tabs.y1 + 50, lineGrey);
    ASSERT_TRUE(layer.found()) << "no grouping-layer line below the tabs";
    const int lx = (layer.x0 + layer.x1) / 2, ly = (layer.y0 + layer.y1) / 2;
    click(lx, ly, 1);
    const MenuShot layers = shoot("zarvo_program_menus_layers.png");
    ASSERT_GT(layers.caption.count, 100) << "no menu after a click on the grouping-layer line";
    EXPECT_NEAR(layers.caption.y0, ly + 10, 8) << "the grouping-layer menu is not beside the pointer";
    EXPECT_NE(layers.height, session.height) << "the same menu as the subfile name's";
    closeMenus("zarvo_program_menus_layers_closed.png");

    // Both bricks selected (a click selection shows no part info panel): a right click near the
    // bottom-right corner opens the Edit menu beside the pointer.
    const int qx = area.x1 - 55, qy = area.y1 - 45;
    moveTo(qx, qy);
    frames.press(display, "key ctrl+a");
    moveTo(qx, qy);
    const std::vector<unsigned char> selected = photograph(dpy, win, "zarvo_program_menus_partinfo.png", w, h);
    click(qx, qy, 3);
    const MenuShot edit = shoot("zarvo_program_menus_edit.png");
    ASSERT_GT(edit.caption.count, 100) << "no Edit menu after a right click on the part info panel";
    const int pitch = (edit.height - 38) / 15;
    ASSERT_GE(pitch, 12) << "not the Edit menu's 15 rows";
    // Selection (row 10), its selection info submenu (row 18), "Show info" (row 0).
    click(edit.caption.x0 + 40, rowY(edit, 15, 10), 1);
    const MenuShot selection = shoot("zarvo_program_menus_selection.png");
    ASSERT_GT(selection.caption.count, 100) << "no Selection menu";
    click(selection.caption.x0 + 40, rowY(selection, 19, 18), 1);
    const MenuShot selInfo = shoot("zarvo_program_menus_selinfo.png");
    ASSERT_GT(selInfo.caption.count, 100) << "no selection info menu";
    EXPECT_NEAR(selInfo.height, 8 * pitch + 38, 3);
    click(selInfo.caption.x0 + 40, rowY(selInfo, 8, 0), 1);
    closeMenus("zarvo_program_menus_selinfo_closed.png");
    moveTo((area.x0 + area.x1) / 2, area.y0 + 40);
    rgb = photograph(dpy, win, "zarvo_program_menus_lengths.png", w, h);
    ASSERT_EQ(rgb.size(), selected.size());
    // The length text ("editor_selInfoLenText", cyan) appears.
    const auto cyan = [&selected](const unsigned char* p, size_t at) {
        const unsigned char* q = &selected[at];
        return p[0] < 40 && p[1] > 235 && p[2] > 235 && !(q[0] < 40 && q[1] > 235 && q[2] > 235);
    };
    const PixelBox lengths = pixelsWhere(rgb, w, h, area.x0, area.y0, area.x1, area.y1, cyan);
    EXPECT_GT(lengths.count, 20) << "no length label between the two bricks";
    closeAndExpectCleanEnd(dpy, child, win, root);

    // After a restart the view keeps its selection-info flags: selecting shows the label again.
    Child again;
    start(again, root, {"--library", data + "/library.zip", model}, std::string(), true, display);
    ASSERT_GT(again.pid, 0);
    win = waitFor(again, [&] { return findWindow(dpy, model + " - Zarvo", again.pid); }, 180s);
    ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
    steadyModel("zarvo_program_menus_restart.png", 180s);
    moveTo(qx, qy);
    frames.press(display, "key ctrl+a");
    moveTo(qx, qy);
    rgb = photograph(dpy, win, "zarvo_program_menus_restart_lengths.png", w, h);
    ASSERT_EQ(rgb.size(), selected.size());
    EXPECT_GT(pixelsWhere(rgb, w, h, area.x0, area.y0, area.x1, area.y1, cyan).count, 20)
        << "the selection info was not kept over the restart";
    closeAndExpectCleanEnd(dpy, again, win, root);
    XCloseDisplay(dpy);
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// Shift+click makes the brick the working part; INS lets a copy follow the pointer (drawn as
// a preview), a click inserts it there as one undo entry.
TEST_F(ZarvoProgram, InsertKeyAndAClickInsertTheWorkingPartAtThePointer) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted insertion"))
        return;
    const std::string original = withCrLf("0 Insert test\n"
                                          "1 1 240 0 0 1 0 0 0 1 0 0 0 1 3020.dat\n"
                                          "1 4 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    const std::string model = root + "/insert.ldr";
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.ldr";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture area = steadyModel("zarvo_program_insert_before.png", 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
    const ColourBlob brick = blobOf(rgb, w, h, area, reddish);
    const ColourBlob plate = blobOf(rgb, w, h, area, bluish);
    ASSERT_GT(brick.count, 50) << "the red brick is not in view";
    ASSERT_GT(plate.count, 50) << "the blue plate is not in view";

    const std::string winId = std::to_string(win);
    const ShownFrames frames = shownFrames(dpy);
    ASSERT_TRUE(frames.press(display, "mousemove --window " + winId + " " + std::to_string(brick.cx()) + " " +
                                     std::to_string(brick.cy()), 5s));
    frames.press(display, "mousemove_relative -- 1 0", 5s);
    frames.press(display, "keydown shift click 1 keyup shift", 5s);

    // Between the two parts, where the area is empty.
    const int tx = (brick.cx() + plate.cx()) / 2, ty = (brick.cy() + plate.cy()) / 2;
    frames.press(display, "mousemove --window " + winId + " " + std::to_string(tx) + " " + std::to_string(ty), 5s);
    const std::vector<unsigned char> idle = photograph(dpy, win, "zarvo_program_insert_idle.png", w, h);
    frames.press(display, "key Insert");
    frames.press(display, "mousemove_relative -- 2 0", 5s);
    const std::vector<unsigned char> preview = photograph(dpy, win, "zarvo_program_insert_preview.png", w, h);
    ASSERT_EQ(preview.size(), idle.size());
    long changed = 0;
    for (int y = std::max(0, ty - 40); y < std::min(h, ty + 40); ++y)
        for (int x = std::max(0, tx - 40); x < std::min(w, tx + 40); ++x) {
            const size_t i = (size_t(y) * w + x) * 3;
            changed += std::abs(preview[i] - idle[i]) + std::abs(preview[i + 1] - idle[i + 1]) +
                                   std::abs(preview[i + 2] - idle[i + 2]) > 60
                           ? 1
                           : 0;
        }
    EXPECT_GT(changed, 50) << "no preview of the working part at the pointer";
    frames.press(display, "click 1");
    frames.press(display, "mousemove --window " + winId + " " + std::to_string(area.x0 + 8) + " " +
                         std::to_string(area.y0 + 8), 5s);
    photograph(dpy, win, "zarvo_program_insert_after.png", w, h);

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
    EXPECT_EQ(readAll(endState), original) << "undo gives the original bytes";
    EXPECT_EQ(readAll(endState + ".undos"), "1\n") << "the insertion is one undo entry";
    size_t bricks = 0;
    for (size_t at = edited.find("3001.dat"); at != std::string::npos; at = edited.find("3001.dat", at + 1))
        ++bricks;
    EXPECT_EQ(bricks, 2u) << edited;
    // Placed between the parts, not on the original brick.
    std::istringstream in(edited);
    std::string line;
    std::vector<std::vector<double>> placed;
    while (std::getline(in, line))
        if (line.find("3001.dat") != std::string::npos) {
            std::istringstream fields(line);
            int type = 0, colour = 0;
            std::vector<double> m(12);
            fields >> type >> colour;
            for (double& v : m)
                fields >> v;
            placed.push_back(m);
        }
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_GT(std::fabs(placed[1][0] - placed[0][0]) + std::fabs(placed[1][2] - placed[0][2]), 20) << edited;
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// A click on a part in the part bin makes it the working part; INS twice with the pointer still
// on it inserts it twice, each one undo entry.
TEST_F(ZarvoProgram, TwoInsPressesOverAClickedPartBinCellInsertThePartTwice) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted insertion"))
        return;
    const std::string original = withCrLf("0 Part bin insert test\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3020.dat\n");
    const std::string model = root + "/binins.ldr";
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.ldr";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture area = steadyModel("zarvo_program_binins_before.png", 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";

    // The second cell of the part bin's first row ("Basic bricks": the 2 x 4 brick).
    const std::string winId = std::to_string(win);
    const ShownFrames frames = shownFrames(dpy);
    ASSERT_TRUE(frames.press(display, "mousemove --window " + winId + " 194 415", 5s));
    frames.press(display, "click 1");
    frames.press(display, "key Insert");
    frames.press(display, "key Insert");
    photograph(dpy, win, "zarvo_program_binins_after.png", w, h);

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
    size_t bricks = 0;
    for (size_t at = edited.find("3001.dat"); at != std::string::npos; at = edited.find("3001.dat", at + 1))
        ++bricks;
    EXPECT_EQ(bricks, 2u) << edited;
    EXPECT_EQ(readAll(endState + ".undos"), "2\n") << "each insertion is one undo entry";
    EXPECT_EQ(readAll(endState), original) << "undo gives the original bytes";
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

namespace {

// The pixels of a rectangle of the picture that stand out from the colour at its bottom left
// corner (the cell's background), by more than 40 in a channel.
long standingOut(const std::vector<unsigned char>& rgb, int w, int x0, int y0, int x1, int y1) {
    const unsigned char* bg = &rgb[(size_t(y1 - 1) * w + x0) * 3];
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            if (std::abs(p[0] - bg[0]) > 40 || std::abs(p[1] - bg[1]) > 40 || std::abs(p[2] - bg[2]) > 40)
                ++n;
        }
    return n;
}

// The pixels in which two equally large rectangles differ (by more than 40 in a channel).
long differing(const std::vector<unsigned char>& rgb, int w, int ax, int ay, int bx, int by, int cw, int ch) {
    long n = 0;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const unsigned char* a = &rgb[(size_t(ay + y) * w + ax + x) * 3];
            const unsigned char* b = &rgb[(size_t(by + y) * w + bx + x) * 3];
            if (std::abs(a[0] - b[0]) > 40 || std::abs(a[1] - b[1]) > 40 || std::abs(a[2] - b[2]) > 40)
                ++n;
        }
    return n;
}

}  // namespace

// The part bin's context menu exports the shown group to a ".tsv" file in the form of the export
// rows; the catalogue's tools group shows the line, triangle and quad as shapes and the other
// kinds by icons of their own; a click on the triangle and INS over it inserts a triangle line.
TEST_F(ZarvoProgram, ThePartBinExportsItsGroupAndItsToolsShowShapesAndIcons) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted part bin is checked in the plain build",
                      "xdotool not installed; skipping the scripted part bin"))
        return;
    // A part: geometry lines belong into parts.
    const std::string original = withCrLf(
        "0 Part bin tools test\n0 Name: bintools.dat\n0 !LDRAW_ORG Unofficial_Part\n"
        "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    const std::string model = root + "/bintools.dat";
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.ldr";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture area = steadyModel("zarvo_program_bintools_before.png", 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
    // A larger window: the part bin shows five rows of two cells.
    const std::string winId = std::to_string(win);
    const ShownFrames frames = shownFrames(dpy);
    ASSERT_TRUE(frames.press(display, "windowmove " + winId + " 0 0 windowsize " + winId + " 1270 1000"));
    auto clickAt = [&](int x, int y, int button) {
        frames.press(display, "mousemove --window " + winId + " " + std::to_string(x) + " " + std::to_string(y), 5s);
        frames.press(display, "click " + std::to_string(button));
    };

    // The start group's export: the context menu's fourth entry, the save dialog, a typed name.
    clickAt(130, 420, 3);
    clickAt(178, 546, 1);
    const Window dialog =
        waitFor(child, [&] { return findAnyWindow(dpy, "Export current part bin group content.", child.pid); }, 60s);
    ASSERT_NE(dialog, 0u) << "no save dialog after the menu's Export";
    waitForSteadyWindow(dpy, dialog);
    const std::string tsv = root + "/bricks.tsv";
    frames.press(display, "type --delay 20 '" + tsv + "'");
    xdotool(display, "key Return");
    const auto written = std::chrono::steady_clock::now() + 30s;
    while (readAll(tsv).empty() && std::chrono::steady_clock::now() < written)
        std::this_thread::sleep_for(200ms);
    const std::string bytes = steadyBytes(tsv);
    ASSERT_EQ(bytes.rfind("name\tdescription\tcolorNr\tcolorName\tcount\r\n", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("\r\n3001\tBrick  2 x  4\t16\t"), std::string::npos) << bytes;
    // Every row: five fields, ended by CR LF.
    size_t rows = 0;
    for (size_t at = 0; at < bytes.size(); ++rows) {
        const size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a row without CR LF:\n" << bytes;
        const std::string row = bytes.substr(at, end - at);
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 4) << row;
        at = end + 2;
    }
    EXPECT_GT(rows, 2u);

    // Up to the bins, into the catalogue, into its tools (beside the templates).
    clickAt(68, 428, 1);
    clickAt(190, 428, 1);
    clickAt(190, 773, 1);
    frames.press(display, "mousemove --window " + winId + " 700 500", 5s);
    rgb = photograph(dpy, win, "zarvo_program_bintools_tools.png", w, h);
    ASSERT_GE(w, 260);
    ASSERT_GE(h, 840);
    // The cells are 121 x 117 pixels from (8, 369); inside, below the caption.
    struct Cell {
        const char* kind;
        int column, row;
        long least;
    };
    auto inside = [](int column, int row, int& x0, int& y0) {
        x0 = 8 + 121 * column + 6;
        y0 = 369 + 117 * row + 30;
    };
    for (const Cell& c : {Cell{"line", 1, 0, 120}, Cell{"triangle", 0, 1, 600}, Cell{"quad", 1, 1, 900},
                          Cell{"comment", 1, 2, 1500}, Cell{"step", 0, 3, 1500}}) {
        int x0 = 0, y0 = 0;
        inside(c.column, c.row, x0, y0);
        EXPECT_GE(standingOut(rgb, w, x0, y0, x0 + 109, y0 + 81), c.least) << c.kind;
    }
    // Two icons of their own, not one default picture twice.
    int cx = 0, cy = 0, sx = 0, sy = 0;
    inside(1, 2, cx, cy);
    inside(0, 3, sx, sy);
    EXPECT_GT(differing(rgb, w, cx, cy, sx, sy, 109, 81), 300) << "comment and step show the same picture";

    // The triangle tool picked, INS with the pointer on it: one triangle line.
    clickAt(68, 545, 1);
    frames.press(display, "key Insert");
    photograph(dpy, win, "zarvo_program_bintools_after.png", w, h);
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    EXPECT_NE(edited.find("\n3 "), std::string::npos) << edited;
    EXPECT_EQ(readAll(endState + ".undos"), "1\n");
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// The catalogue's "Ribbed hose" template put into a model as a new subfile: the hose shows in
// the view, Ctrl+S writes its subfile with the generated block, and the file opened again reads
// and writes back the same bytes.
TEST_F(ZarvoProgram, ARibbedHoseFromItsTemplateIsGeneratedSavedAndReopened) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted part bin is checked in the plain build",
                      "xdotool not installed; skipping the scripted part bin"))
        return;
    const std::string model = root + "/hosetpl.ldr";
    zarvo_test::writeBytes(model, withCrLf("0 Template test\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"));
    std::string saved;
    {
        Child child;
        Window win = startEditing(child, root, data + "/library.zip", model, dpy, display);
        ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
        ASSERT_GT(waitForSteadyModel(dpy, win, "zarvo_program_hosetpl_before.png", rgb, w, h, 180s).modelPixels, 100);
        const std::string winId = std::to_string(win);
        const ShownFrames frames = shownFrames(dpy);
        // The part bin's cells as the tools test finds them in a window of this size.
        ASSERT_TRUE(frames.press(display, "windowmove " + winId + " 0 0 windowsize " + winId + " 1270 1000"));
        auto clickAt = [&](int x, int y) {
            frames.press(display, "mousemove --window " + winId + " " + std::to_string(x) + " " + std::to_string(y), 5s);
            frames.press(display, "click 1");
        };
        const EditAreaPicture before = waitForSteadyModel(dpy, win, "zarvo_program_hosetpl_sized.png", rgb, w, h, 60s);
        const std::vector<unsigned char> brickOnly = rgb;
        // Up to the bins, into the catalogue, into its templates; the hose is the fifth cell.
        clickAt(68, 428);
        clickAt(190, 428);
        clickAt(68, 773);
        clickAt(68, 661);
        frames.press(display, "key Insert");
        const Window choice = waitFor(child, [&] { return findAnyWindow(dpy, "Choice", child.pid); }, 30s);
        ASSERT_NE(choice, 0u) << "no question how to use the template";
        waitForSteadyWindow(dpy, choice);
        // The first answer: a new subfile of this file.
        keyToDialog(dpy, display, choice, "Return");
        frames.press(display, "mousemove --window " + winId + " 1200 900", 5s);
        const EditAreaPicture after = waitForSteadyModel(dpy, win, "zarvo_program_hosetpl_after.png", rgb, w, h, 120s);
        long changed = 0;
        for (int y = before.y0; y <= before.y1; ++y)
            for (int x = before.x0; x <= before.x1; ++x) {
                const size_t i = (size_t(y) * w + x) * 3;
                changed += std::abs(rgb[i] - brickOnly[i]) + std::abs(rgb[i + 1] - brickOnly[i + 1]) +
                                   std::abs(rgb[i + 2] - brickOnly[i + 2]) > 60;
            }
        EXPECT_GT(changed, 1000) << "the hose does not show in the view";
        EXPECT_GT(after.modelPixels, before.modelPixels);

        const long long savedBefore = modifiedNs(model);
        std::this_thread::sleep_for(1100ms);
        EXPECT_TRUE(xdotool(display, "key ctrl+s"));
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (modifiedNs(model) == savedBefore && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(200ms);
        saved = steadyBytes(model);
        EXPECT_EQ(findMessageBox(dpy, child.pid), 0u);
        kill(child.pid, SIGTERM);
        ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
        child.pid = -1;
    }
    // The model references its new subfile, which holds the template's path and the hose made from it.
    ASSERT_EQ(saved.rfind("0 FILE ", 0), 0u) << saved;
    const size_t sub = saved.find("\r\n0 FILE Ribbed hose.ldr\r\n");
    ASSERT_NE(sub, std::string::npos) << saved;
    EXPECT_NE(saved.substr(0, sub + 2).find(" Ribbed hose.ldr\r\n"), std::string::npos) << saved;
    const size_t generated = saved.find("\r\n0 !ZARVO GENERATED ", sub);
    ASSERT_NE(generated, std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\n0 !ZARVO PATH_SKIN ", sub), std::string::npos);
    size_t skins = 0;
    for (size_t at = saved.find("71944k02.dat\r\n", generated); at != std::string::npos;
         at = saved.find("71944k02.dat\r\n", at + 1))
        ++skins;
    EXPECT_GT(skins, 5u) << saved.substr(generated);

    // Opened again: the same bytes come back, with nothing to undo.
    const std::string endState = root + "/end-state.ldr";
    setenv("ZARVO_TEST_END_STATE", endState.c_str(), 1);
    Child again;
    win = startEditing(again, root, data + "/library.zip", model, dpy, display);
    unsetenv("ZARVO_TEST_END_STATE");
    ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
    EXPECT_GT(waitForSteadyModel(dpy, win, "zarvo_program_hosetpl_reopened.png", rgb, w, h, 180s).modelPixels, 100);
    kill(again.pid, SIGTERM);
    ASSERT_TRUE(again.wait(120s)) << "the program did not end after SIGTERM";
    again.pid = -1;
    XCloseDisplay(dpy);
    EXPECT_EQ(readAll(endState + ".edited"), saved);
    EXPECT_EQ(readAll(endState + ".undos"), "0\n");
    EXPECT_EQ(readAll(model), saved);
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// Two parts inserted from the part bin show in the catalogue's history group, newest first, and
// one inserted again moves to its front; F over the part bin adds the working part to the
// favourites, SHIFT+F removes it again; the overview group lists the parts of the model; the
// history's Clear asks and empties the group.
TEST_F(ZarvoProgram, ThePartBinsHistoryFavouritesAndOverviewFollowTheEditing) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted part bin is checked in the plain build",
                      "xdotool not installed; skipping the scripted part bin"))
        return;
    const std::string original = withCrLf("0 Part bin lists test\n1 1 0 0 0 1 0 0 0 1 0 0 0 1 3020.dat\n");
    const std::string model = root + "/binlists.ldr";
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.ldr";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture area = steadyModel("zarvo_program_binlists_before.png", 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
    // Five rows of two cells, 121 x 117 pixels from (8, 369).
    const std::string winId = std::to_string(win);
    const ShownFrames frames = shownFrames(dpy);
    ASSERT_TRUE(frames.press(display, "windowmove " + winId + " 0 0 windowsize " + winId + " 1270 1000"));
    auto cellX = [](int column) { return 68 + 121 * column; };
    auto cellY = [](int row) { return 427 + 117 * row; };
    auto pointAt = [&](int column, int row) {
        frames.press(display, "mousemove --window " + winId + " " + std::to_string(cellX(column)) + " " +
                             std::to_string(cellY(row)), 5s);
    };
    auto clickCell = [&](int column, int row) {
        pointAt(column, row);
        frames.press(display, "click 1");
    };
    auto key = [&](const std::string& keys) {
        frames.press(display, "key " + keys);
    };
    // The cells of a group that show something, of the first six past the "up" cell.
    auto shownCells = [&](const char* picture) {
        frames.press(display, "mousemove --window " + winId + " 700 500", 5s);
        rgb = photograph(dpy, win, picture, w, h);
        std::vector<int> shown;
        if (w < 260 || h < 840)
            return shown;
        for (int i = 1; i < 7; ++i) {
            const int x0 = 8 + 121 * (i % 2) + 6, y0 = 369 + 117 * (i / 2) + 30;
            if (standingOut(rgb, w, x0, y0, x0 + 109, y0 + 81) > 300)
                shown.push_back(i);
        }
        return shown;
    };

    // "Basic bricks": the 2 x 4 brick (cell 1) and the 2 x 2 brick (cell 2), each inserted once;
    // F over the part bin with each of them the working part.
    clickCell(1, 0);
    key("Insert");
    clickCell(0, 1);
    key("Insert");
    pointAt(0, 1);
    key("f");
    clickCell(1, 0);
    key("f");

    // Up to the bins, into the catalogue: history (cell 3), favourites (cell 2), overview (cell 4).
    clickCell(0, 0);
    clickCell(1, 0);
    clickCell(1, 1);
    EXPECT_EQ(shownCells("zarvo_program_binlists_history.png"), (std::vector<int>{1, 2})) << "the history group";
    // The older entry (the 2 x 4 brick) inserted again from the shown group moves to its front.
    const std::vector<unsigned char> older = rgb;
    clickCell(0, 1);
    key("Insert");
    EXPECT_EQ(shownCells("zarvo_program_binlists_history_renewed.png"), (std::vector<int>{1, 2}));
    // The pixels in which a cell of the picture differs from a cell of the older picture.
    auto moved = [&](int from, int to) {
        long n = 0;
        const int fx = 8 + 121 * (from % 2) + 6, fy = 369 + 117 * (from / 2) + 30;
        const int tx = 8 + 121 * (to % 2) + 6, ty = 369 + 117 * (to / 2) + 30;
        for (int y = 0; y < 81; ++y)
            for (int x = 0; x < 109; ++x) {
                const unsigned char* a = &older[(size_t(fy + y) * w + fx + x) * 3];
                const unsigned char* b = &rgb[(size_t(ty + y) * w + tx + x) * 3];
                n += std::abs(a[0] - b[0]) > 40 || std::abs(a[1] - b[1]) > 40 || std::abs(a[2] - b[2]) > 40;
            }
        return n;
    };
    ASSERT_EQ(rgb.size(), older.size());
    // Each cell now looks more like the other cell before than like itself before (the previews
    // are drawn anew, not pixel for pixel alike).
    const long first = moved(1, 1), second = moved(2, 2), toFront = moved(2, 1), back = moved(1, 2);
    EXPECT_LT(2 * toFront, first) << "the renewed entry is not first: " << toFront << " vs " << first;
    EXPECT_LT(2 * back, second) << "the other entry did not move back: " << back << " vs " << second;
    clickCell(0, 0);
    clickCell(0, 1);
    EXPECT_EQ(shownCells("zarvo_program_binlists_favorites.png"), (std::vector<int>{1, 2}))
        << "the favourites group";
    // The 2 x 4 brick (added last) picked in the group and SHIFT+F: the group keeps the other.
    clickCell(0, 1);
    key("shift+f");
    EXPECT_EQ(shownCells("zarvo_program_binlists_favorites_removed.png"), (std::vector<int>{1}))
        << "the favourites group after SHIFT+F";
    clickCell(0, 0);
    clickCell(0, 2);
    EXPECT_EQ(shownCells("zarvo_program_binlists_overview.png"), (std::vector<int>{1, 2, 3}))
        << "the overview group";
    // Back in the history, the context menu's "Clear" (below "History") asks, Yes empties it.
    clickCell(0, 0);
    clickCell(1, 1);
    frames.press(display, "mousemove --window " + winId + " 130 800", 5s);
    frames.press(display, "click 3");
    frames.press(display, "mousemove --window " + winId + " 170 922", 5s);
    xdotool(display, "click 1");
    const Window question = waitFor(child, [&] { return findAnyWindow(dpy, "Confirm", child.pid); }, 30s);
    ASSERT_NE(question, 0u) << "no question after the history's Clear";
    waitForSteadyWindow(dpy, question);
    photograph(dpy, win, "zarvo_program_binlists_history_clear.png", w, h);
    // Yes: the right one of the two buttons.
    frames.press(display, "mousemove --window " + std::to_string(question) + " 180 64", 5s);
    frames.press(display, "click 1");
    EXPECT_EQ(shownCells("zarvo_program_binlists_history_cleared.png"), std::vector<int>())
        << "the history group after Clear";

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    EXPECT_NE(edited.find("3001.dat"), std::string::npos) << edited;
    EXPECT_NE(edited.find("3003.dat"), std::string::npos) << edited;
    EXPECT_EQ(readAll(endState + ".undos"), "3\n");
    // The lists kept at shutdown: the favourite in colour 16, without a time; no history.
    EXPECT_EQ(readAll(root + "/config/zarvo/config/partBin.his"), "");
    EXPECT_EQ(readAll(root + "/config/zarvo/config/partBin.fav"), "3003.dat:16\r\n");
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// A model whose script declares an animation: A switches to animation mode and the timeline
// below the view shows its buttons by the template's pictures (the play and stop buttons differ;
// without pictures both are the same frame).
TEST_F(ZarvoProgram, TheAnimationTimelineShowsItsButtonPictures) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the timeline is checked in the plain build",
                      "xdotool not installed; skipping the timeline"))
        return;
    // The script lies in the scripts folder (kept by the first start's seeding): it runs unasked.
    const std::string scripts = root + "/data/zarvo/scripts";
    for (const std::string& d : {root + "/data", root + "/data/zarvo", scripts})
        mkdir(d.c_str(), 0777);
    const std::string script = scripts + "/anim.lua";
    zarvo_test::writeBytes(script, "ani = zrv.animation('demo')\nfunction frame() end\nani:setEvent('frame')\n");
    const std::string model = root + "/anim.ldr";
    zarvo_test::writeBytes(model, "0 Animated\r\n0 Name: anim.ldr\r\n0 !ZARVO SCRIPT [source=" + script +
                                      "]\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    // Large enough for the whole timeline.
    const std::string winId = std::to_string(win);
    const ShownFrames frames = shownFrames(dpy);
    ASSERT_TRUE(frames.press(display, "windowmove " + winId + " 0 0 windowsize " + winId + " 1270 1000"));
    std::vector<unsigned char> before;
    const EditAreaPicture area = waitForSteadyModel(dpy, win, "zarvo_program_timeline_before.png", before, w, h, 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
    // The pointer in the view, away from the model (no hot part changes the picture).
    frames.press(display, "mousemove --window " + winId + " " + std::to_string(area.x1 - 20) + " " +
                         std::to_string(area.y0 + 100), 5s);
    before = photograph(dpy, win, "zarvo_program_timeline_before.png", w, h);
    frames.press(display, "key a");
    int w2 = 0, h2 = 0;
    const std::vector<unsigned char> after = photograph(dpy, win, "zarvo_program_timeline.png", w2, h2);
    ASSERT_EQ(w2, w);
    ASSERT_EQ(h2, h);
    // The timeline: what changed in the lower half of the editing area into something that is
    // not the view's background (the document info button in its corner and the compass hide in
    // animation mode).
    int x0 = w, y0 = h, x1 = -1;
    for (int y = (area.y0 + area.y1) / 2; y <= area.y1; ++y)
        for (int x = area.x0; x < area.x1 - 80; ++x) {
            const size_t i = (size_t(y) * w + x) * 3;
            const size_t bg = (size_t(y) * w + area.x1 - 40) * 3;
            if (std::abs(before[i] - after[i]) + std::abs(before[i + 1] - after[i + 1]) +
                        std::abs(before[i + 2] - after[i + 2]) > 60 &&
                std::abs(after[bg] - after[i]) + std::abs(after[bg + 1] - after[i + 1]) +
                        std::abs(after[bg + 2] - after[i + 2]) > 30) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x);
            }
        }
    ASSERT_GE(x1, 0) << "no timeline after A";
    EXPECT_NEAR(x1 - x0 + 1, 542, 4) << "the timeline's width";
    ASSERT_LE(y0 + 40, h);
    ASSERT_LE(x0 + 8 + 7 * 54 + 40, w);
    // Buttons 5 (stop) and 7 (play): 40 x 32 from (8 + 54 i, 8) in the panel.
    EXPECT_GT(differing(after, w, x0 + 8 + 5 * 54, y0 + 8, x0 + 8 + 7 * 54, y0 + 8, 40, 32), 60)
        << "stop and play look the same";
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

namespace {

bool near(const unsigned char* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
}

// The rectangle of the one-coloured pane whose left margin holds the point: the run of that
// colour along the point's column, then along a row just below its top edge. x1 < 0 when the
// point has another colour.
ColourBox paneAt(const std::vector<unsigned char>& rgb, int w, int h, int x, int y, int r, int g, int b) {
    ColourBox box;
    auto at = [&](int px, int py) { return near(&rgb[(size_t(py) * w + px) * 3], r, g, b); };
    if (x < 0 || y < 0 || x >= w || y >= h || !at(x, y))
        return box;
    box.y0 = box.y1 = y;
    while (box.y0 > 0 && at(x, box.y0 - 1))
        --box.y0;
    while (box.y1 + 1 < h && at(x, box.y1 + 1))
        ++box.y1;
    const int cy = box.y0 + 2;
    box.x0 = box.x1 = x;
    while (box.x0 > 0 && at(box.x0 - 1, cy))
        --box.x0;
    while (box.x1 + 1 < w && at(box.x1 + 1, cy))
        ++box.x1;
    box.count = long(box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1);
    return box;
}

// The first row with at least minRun pixels of the colour side by side: x0 the run's start.
ColourBox firstRun(const std::vector<unsigned char>& rgb, int w, int h, int r, int g, int b, int minRun) {
    ColourBox box;
    for (int y = 0; y < h && box.x1 < 0; ++y)
        for (int x = 0, run = 0; x < w; ++x) {
            run = near(&rgb[(size_t(y) * w + x) * 3], r, g, b) ? run + 1 : 0;
            if (run == minRun) {
                box.x0 = x - minRun + 1, box.x1 = x, box.y0 = box.y1 = y, box.count = run;
                break;
            }
        }
    return box;
}

// The first pixel of the source window's background left of x along the row.
int sourcePaneX(const std::vector<unsigned char>& rgb, int w, int y, int before) {
    // Right of the bins' column (the bins are drawn in the same colour).
    for (int x = 280; x < before; ++x)
        if (near(&rgb[(size_t(y) * w + x) * 3], 77, 115, 166))
            return x;
    return -1;
}

}  // namespace

// The source window sits docked left of the view with the model's lines; a part clicked in the
// view is highlighted in both. A drag on its frame floats it with a title band; a drag on the
// band with CTRL docks it back beside the view.
TEST_F(ZarvoProgram, TheSourceWindowBesideTheViewShowsTheSelectionFloatsAndDocksBack) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted pointer is checked in the plain build",
                      "xdotool not installed; skipping the scripted pointer"))
        return;
    const std::string model = root + "/buggy.mpd";
    zarvo_test::writeBytes(model, withCrLf(readAll(data + kMoonBuggy)));
    // A first run writes the settings; its layout then gets a source window left of the
    // editing area, as a user's saved layout would.
    ASSERT_NO_FATAL_FAILURE(writeSettingsFirst(model));
    ASSERT_NO_FATAL_FAILURE(
        replaceMainLayout("[ver 275 [hor 250 [colBin 0] [partBin 1]] [ver 220 [srcWin] [editArea]]]"));
    ASSERT_NO_FATAL_FAILURE(openModel(model, std::string(), 180s));
    const EditAreaPicture view = steadyModel("zarvo_program_srcwin_docked.png", 180s);
    ASSERT_GT(view.modelPixels, 100) << "no model in the editing area";
    const ShownFrames frames = shownFrames(dpy);
    const auto move = [&](int x, int y) {
        return frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(x) + " " +
                                         std::to_string(y), 5s);
    };

    // The source window's background ("sourceWin_BG") fills a column left of the view.
    const ColourBox source = paneAt(rgb, w, h, sourcePaneX(rgb, w, h / 2, view.x0) + 1, h / 2, 77, 115, 166);
    ASSERT_GT(source.x1, source.x0 + 100) << "no source window left of the view";
    EXPECT_LT(source.x1, view.x0) << "the source window is left of the view";
    EXPECT_GT(source.y1 - source.y0, h / 3);
    // Its rows are written in light colours over the background.
    long textPixels = 0;
    for (int y = source.y0; y <= source.y1; ++y)
        for (int x = source.x0; x <= source.x1; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            textPixels += p[0] > 180 && p[1] > 180 && p[2] > 180 ? 1 : 0;
        }
    EXPECT_GT(textPixels, 500) << "no lines in the source window";

    // A click on the model pixel nearest to the middle of its box selects that part.
    int cx = (view.mx0 + view.mx1) / 2, cy = (view.my0 + view.my1) / 2;
    for (int r = 0, found = 0; r < 60 && !found; ++r)
        for (int dy = -r; dy <= r && !found; ++dy)
            for (int dx = -r; dx <= r && !found; ++dx) {
                const int px = cx + dx, py = cy + dy;
                if ((std::abs(dx) != r && std::abs(dy) != r) || px < view.x0 + 4 || px > view.x1 - 4 ||
                    py < view.y0 + 4 || py > view.y1 - 4)
                    continue;
                bool inside = true;
                for (int k = -3; k <= 3 && inside; ++k)
                    inside = view.differs(&rgb[(size_t(py + k) * w + px) * 3]) &&
                             view.differs(&rgb[(size_t(py) * w + px + k) * 3]);
                if (inside)
                    cx = px, cy = py, found = 1;
            }
    ASSERT_TRUE(move(cx, cy));
    frames.press(display, "mousemove_relative -- 1 0", 5s);
    frames.press(display, "click 1");
    move(view.x0 + 8, view.y0 + 8);
    rgb = photograph(dpy, win, "zarvo_program_srcwin_selected.png", w, h);
    // The view draws the part in cyan; the source window underlays its row in "sourceWin_itemSel"
    // (cyan at 35 % over the background).
    const ColourBox rowSel = colourBox(rgb, w, h, 50, 164, 197);
    long viewSelIn = 0;
    for (int y = view.y0; y <= view.y1; ++y)
        for (int x = view.x0; x <= view.x1; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            viewSelIn += p[0] < 100 && p[1] > 200 && p[2] > 200 ? 1 : 0;
        }
    EXPECT_GT(viewSelIn, 100) << "the selection is not drawn in the view";
    EXPECT_GT(rowSel.count, 100) << "no selected row in the source window";
    EXPECT_GE(rowSel.x0, source.x0);
    EXPECT_LE(rowSel.x1, source.x1);

    // A drag on the frame (3 pixels in from the corner) floats the window.
    move(source.x0 + 3, source.y0 + 3);
    frames.press(display, "mousedown 1", 2s);
    for (int step = 1; step <= 4; ++step) {
        move(source.x0 + 3 + 30 * step, source.y0 + 3 + 30 * step);
    }
    frames.press(display, "mouseup 1");
    move(w - 20, h / 2);
    rgb = photograph(dpy, win, "zarvo_program_srcwin_floating.png", w, h);
    const ColourBox band = firstRun(rgb, w, h, 128, 128, 128, 100);
    ASSERT_GE(band.x1, 0) << "no title band on the floating window";
    const EditAreaPicture wide = analyseEditArea(rgb, w, h);
    EXPECT_LT(wide.x0, view.x0 - 100) << "the view takes the column of the floating window";

    // A CTRL drag on the band to the view's left edge docks it there again.
    move(band.x0 + 40, band.y0 + 8);
    xdotool(display, "keydown ctrl");
    frames.press(display, "mousedown 1", 2s);
    const int targetY = (wide.y0 + wide.y1) / 2;
    for (int step = 1; step <= 5; ++step) {
        move(band.x0 + 40 + (wide.x0 + 6 - band.x0 - 40) * step / 5, band.y0 + 8 + (targetY - band.y0 - 8) * step / 5);
    }
    xdotool(display, "mouseup 1");
    frames.press(display, "keyup ctrl", 5s);
    rgb = photograph(dpy, win, "zarvo_program_srcwin_docked_again.png", w, h);
    EXPECT_LT(firstRun(rgb, w, h, 128, 128, 128, 100).x1, 0) << "the title band is gone once docked";
    const EditAreaPicture back = analyseEditArea(rgb, w, h);
    const ColourBox again = paneAt(rgb, w, h, sourcePaneX(rgb, w, h / 2, back.x0) + 1, h / 2, 77, 115, 166);
    EXPECT_GT(again.x1, again.x0 + 30) << "no source window left of the view";
    // Docked again, a window takes the standard split (at most 100 pixels), not its former width.
    EXPECT_LE(again.x1 - again.x0, 100) << "docked again at the standard split";
    EXPECT_GT(again.x1 - again.x0, 60) << "docked again narrower than the standard split";
    EXPECT_LT(again.x1, back.x0) << "docked left of the view again";
    EXPECT_GT(again.y1 - again.y0, h / 3);

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// A row of the docked source window dragged below another row moves its line there: the file's
// line order changes as one undo entry.
TEST_F(ZarvoProgram, ARowDraggedInTheSourceWindowMovesItsLine) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted pointer is checked in the plain build",
                      "xdotool not installed; skipping the scripted pointer"))
        return;
    const std::string model = root + "/rows.ldr";
    const char* const bricks[] = {"1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat",
                                  "1 2 0 -48 0 1 0 0 0 1 0 0 0 1 3001.dat", "1 14 0 -72 0 1 0 0 0 1 0 0 0 1 3001.dat"};
    const std::string head = "0 Rows\r\n0 Name: rows.ldr\r\n0 Author: Tester\r\n";
    std::string original = head;
    for (const char* b : bricks)
        original += std::string(b) + "\r\n";
    zarvo_test::writeBytes(model, original);
    // A first run writes the settings; the layout then gets a source window left of the view.
    ASSERT_NO_FATAL_FAILURE(writeSettingsFirst(model));
    ASSERT_NO_FATAL_FAILURE(
        replaceMainLayout("[ver 275 [hor 250 [colBin 0] [partBin 1]] [ver 320 [srcWin] [editArea]]]"));
    const std::string endState = root + "/end-state.ldr";
    setenv("ZARVO_TEST_END_STATE", endState.c_str(), 1);
    start(child, root, {model}, std::string(), true, display);
    unsetenv("ZARVO_TEST_END_STATE");
    ASSERT_GT(child.pid, 0);
    win = waitFor(child, [&] { return findWindow(dpy, model + " - Zarvo", child.pid); }, 180s);
    ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
    const EditAreaPicture view = steadyModel("zarvo_program_srcwin_rows.png", 180s);
    ASSERT_GT(view.modelPixels, 100) << "no model in the editing area";
    // The first pixels of the source window's background from the left (the bins are grey).
    const ColourBox source = paneAt(rgb, w, h, sourcePaneX(rgb, w, h / 2, w) + 1, h / 2, 77, 115, 166);
    ASSERT_GT(source.x1, source.x0 + 200) << "no source window left of the view";
    // The rows: bands of bright text pixels, one per line of the file.
    std::vector<std::pair<int, int>> bands;
    const int left = source.x0 + 20, right = source.x1 - 40;
    for (int y = source.y0 + 10, from = -1; y < source.y1 - 30; ++y) {
        int bright = 0;
        for (int x = left; x < right; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            bright += std::max({p[0], p[1], p[2]}) >= 200 ? 1 : 0;
        }
        const bool text = bright > 0 && bright < (right - left) * 8 / 10;  // frame lines go across
        if (text && from < 0)
            from = y;
        if (!text && from >= 0) {
            bands.emplace_back(from, y - 1);
            from = -1;
        }
    }
    ASSERT_GE(bands.size(), 7u) << "the seven lines are not shown as rows";
    const int pitch = (bands[6].first - bands[3].first) / 3;
    ASSERT_GT(pitch, 8);
    const ShownFrames frames = shownFrames(dpy);
    const auto move = [&](int x, int y) {
        return frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(x) + " " +
                                         std::to_string(y), 5s);
    };
    // Press on the first brick's row (selecting it), drag it into the lower part of the last row.
    const int x = source.x0 + 90;
    const int fromY = (bands[3].first + bands[3].second) / 2;
    const int toY = bands[6].first + pitch * 3 / 4;
    ASSERT_TRUE(move(x, fromY));
    frames.press(display, "mousedown 1", 2s);
    for (int step = 1; step <= 6; ++step)
        move(x, fromY + (toY - fromY) * step / 6);
    photograph(dpy, win, "zarvo_program_srcwin_row_dragging.png", w, h);  // the insertion line
    frames.press(display, "mouseup 1");
    move(source.x1 + 30, source.y1 - 30);
    photograph(dpy, win, "zarvo_program_srcwin_row_dropped.png", w, h);

    // A right click on a row opens the Edit menu's entries beside the pointer: the selection's
    // for the moved (selected) row, the longer select list for an unselected one.
    int heights[2] = {0, 0};
    const int rowYs[2] = {(bands[6].first + bands[6].second) / 2, (bands[0].first + bands[0].second) / 2};
    for (int k = 0; k < 2; ++k) {
        move(x, rowYs[k]);
        frames.press(display, "click 3");
        rgb = photograph(dpy, win, k == 0 ? "zarvo_program_srcwin_row_menu_selected.png"
                                          : "zarvo_program_srcwin_row_menu_select.png",
                         w, h);
        const ColourBox caption = colourBox(rgb, w, h, 0, 38, 140);  // the menu's caption band
        ASSERT_GT(caption.count, 100) << "no popup after a right click on row " << k;
        EXPECT_GE(caption.x0, x - 2) << "the popup is not beside the pointer";
        EXPECT_LE(caption.x0, x + 40) << "the popup is not beside the pointer";
        int y = caption.y0;
        while (y < h && std::min({rgb[(size_t(y) * w + caption.x0 - 1) * 3], rgb[(size_t(y) * w + caption.x0 - 1) * 3 + 1],
                                  rgb[(size_t(y) * w + caption.x0 - 1) * 3 + 2]}) >= 250)
            ++y;  // down the popup's white frame
        heights[k] = y - caption.y0;
        frames.press(display, "key Escape");
    }
    EXPECT_GT(heights[0], 100);
    EXPECT_GT(heights[1], heights[0]) << "the same popup for a selected and an unselected row";

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
    std::string expected = head;
    for (int i : {1, 2, 3, 0})
        expected += std::string(bricks[i]) + "\r\n";
    EXPECT_EQ(edited, expected) << "the first brick's line moved behind the last one";
    EXPECT_EQ(readAll(endState + ".undos"), "1\n") << "one undo entry";
    EXPECT_EQ(readAll(endState), original) << "undo gives the original bytes";
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// The missing files overview lists both missing parts of a model and closes on Escape and on a
// close request; the program goes on taking keys afterwards.
TEST_F(ZarvoProgram, TheMissingFilesOverviewListsBothPartsAndClosesOnEscapeAndCloseRequest) {
    if (!onOwnDisplay(kNoLDrawData, "sanitizer build: the scripted keys are checked in the plain build",
                      "xdotool not installed; skipping the missing files overview"))
        return;
    for (const char* d : {"/config/zarvo", "/config/zarvo/config"})
        mkdir((root + d).c_str(), 0777);
    ASSERT_TRUE(zarvo_test::writeBytes(root + "/config/zarvo/config/main.hkc",
                                       "[globalHotKeys]\r\nmenuMan_hotKeyManDlg=CTRL+F10\r\n"
                                       "[editSesHotKeys]\r\neditSes_missingFilesDlg=CTRL+F08\r\n"));
    const std::string model = root + "/model.ldr";
    ASSERT_TRUE(zarvo_test::writeBytes(model, "0 Model\r\n0 Name: model.ldr\r\n"
                                              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                              "1 1 40 0 0 1 0 0 0 1 0 0 0 1 gone1.dat\r\n"
                                              "1 1 80 0 0 1 0 0 0 1 0 0 0 1 gone2.dat\r\n"));
    ASSERT_NO_FATAL_FAILURE(openModel(model, makeTinyLibrary(root), 120s));
    // Keys go to the window under the pointer: once the start has ended and the splash has gone.
    ASSERT_TRUE(logShows(root, "to file change watch list. | done", 120s)) << allLogs(root + "/state");
    ASSERT_NE(waitFor(child, [&] { return onlyWindowShown(dpy, child.pid, win) ? win : 0; }, 120s), 0u)
        << "another window of the program stays over the main window";
    const ShownFrames frames = shownFrames(dpy);
    const char* title = "Missing LDraw file dependcies";
    auto waitGone = [&] {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (findAnyWindow(dpy, title, child.pid) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(100ms);
        return findAnyWindow(dpy, title, child.pid) == 0;
    };
    auto open = [&] {
        if (!frames.press(display, "mousemove --window " + std::to_string(win) + " 400 300", 5s))
            return Window(0);
        xdotool(display, "key ctrl+F8");
        return waitFor(child, [&] { return findAnyWindow(dpy, title, child.pid); }, 60s);
    };

    Window dialog = open();
    ASSERT_NE(dialog, 0u) << "no missing files overview after the hot key";
    // The pointer off the list, so no tool tip covers it in the picture.
    frames.press(display, "mousemove 2 2", 5s);
    int dw = 0, dh = 0;
    photograph(dpy, dialog, "zarvo_program_missing_files.png", dw, dh);
    EXPECT_GT(dw, 600);
    xdotool(display, "key Escape");
    EXPECT_TRUE(waitGone()) << "Escape left the overview open";

    dialog = open();
    ASSERT_NE(dialog, 0u) << "no missing files overview the second time";
    waitForSteadyWindow(dpy, dialog);
    requestClose(dpy, dialog);
    EXPECT_TRUE(waitGone()) << "the close request left the overview open";

    // A later key still reaches the program.
    ASSERT_TRUE(xdotool(display, "mousemove --window " + std::to_string(win) + " 400 300"));
    xdotool(display, "key ctrl+F10");
    Window hotKeys = waitFor(child, [&] { return findAnyWindow(dpy, "Hotkey management", child.pid); }, 60s);
    EXPECT_NE(hotKeys, 0u) << "no hot-key dialog after the overview closed";
    if (hotKeys) {
        requestClose(dpy, hotKeys);
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (findAnyWindow(dpy, "Hotkey management", child.pid) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(100ms);
    }
    closeProgram();
    EXPECT_EQ(allLogs(root + "/state").find("can not be shown yet"), std::string::npos);
}

TEST_F(ZarvoProgram, RightClicksInTheViewAndOnTheCompassAndAStepLabelOpenTheirPopupsBesideThePointer) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted pointer is checked in the plain build",
                      "xdotool not installed; skipping the scripted pointer"))
        return;
    const std::string model = root + "/one.ldr";
    zarvo_test::writeBytes(model, "0 One brick\r\n0 Name: one.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture area = steadyModel("zarvo_program_popup_before.png", 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
    // Left of the model, clear of the compass and the toolbar.
    const int x = area.x0 + 40, y = area.y0 + (area.y1 - area.y0) / 3;
    const ShownFrames frames = shownFrames(dpy);
    EXPECT_TRUE(frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(x) + " " +
                                     std::to_string(y), 5s));
    frames.press(display, "mousemove_relative -- 1 0", 5s);
    frames.press(display, "click 3");
    rgb = photograph(dpy, win, "zarvo_program_popup_editing.png", w, h);
    // The menu window's caption band ("menu_capBG").
    const ColourBox caption = colourBox(rgb, w, h, 0, 38, 140);
    ASSERT_GT(caption.count, 100) << "no popup after a right click in the view";
    EXPECT_GE(caption.x0, x - 2) << "the popup is not beside the pointer";
    EXPECT_LE(caption.x0, x + 40) << "the popup is not beside the pointer";
    EXPECT_LE(caption.y0, y + 40) << "the popup is not beside the pointer";
    // Its white frame runs down past the Edit menu's rows; taller than the room below the
    // pointer, it is pushed up but still covers the pointer's row.
    auto frameBottom = [&](const ColourBox& box) {
        int y = box.y0;
        while (y < h) {
            const unsigned char* p = &rgb[(size_t(y) * w + box.x0 - 1) * 3];
            if (p[0] < 250 || p[1] < 250 || p[2] < 250)
                break;
            ++y;
        }
        return y;
    };
    const int bottom = frameBottom(caption);
    EXPECT_GT(bottom - caption.y0, 150) << "not the editing popup";
    EXPECT_GE(bottom, y) << "the popup is not beside the pointer";

    // Closed through its close button; then over the compass (bottom left of the pane) it
    // expands, and a right click there opens the compass popup instead.
    frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(caption.x1 - 12) + " " +
                         std::to_string((caption.y0 + caption.y1) / 2), 5s);
    frames.press(display, "click 1");
    rgb = photograph(dpy, win, "zarvo_program_popup_closed.png", w, h);
    EXPECT_EQ(colourBox(rgb, w, h, 0, 38, 140).count, 0) << "the editing popup stays open";
    const int cx = area.x0 + 64, cy = area.y1 - 74;
    frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(cx) + " " + std::to_string(cy) + " mousemove_relative -- 1 0", 5s);
    rgb = photograph(dpy, win, "zarvo_program_popup_compass_open.png", w, h);
    frames.press(display, "click 3");
    rgb = photograph(dpy, win, "zarvo_program_popup_compass.png", w, h);
    const ColourBox compass = colourBox(rgb, w, h, 0, 38, 140);
    ASSERT_GT(compass.count, 100) << "no popup after a right click on the compass";
    EXPECT_GE(compass.x0, cx - 2) << "the compass popup is not beside the pointer";
    EXPECT_LE(compass.x0, cx + 40) << "the compass popup is not beside the pointer";
    EXPECT_LT(frameBottom(compass) - compass.y0, bottom - caption.y0 - 40) << "not the compass popup";

    // Closed again; a left click on the compass's first stepping label opens the stepping
    // presets beside the pointer.
    frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(compass.x1 - 12) + " " +
                         std::to_string((compass.y0 + compass.y1) / 2), 5s);
    frames.press(display, "click 1");
    frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(cx) + " " + std::to_string(cy) + " mousemove_relative -- 1 0", 5s);
    const int lx = area.x0 + 25, ly = area.y1 - 192;
    frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(lx) + " " + std::to_string(ly), 5s);
    frames.press(display, "click 1");
    rgb = photograph(dpy, win, "zarvo_program_popup_stepping.png", w, h);
    const ColourBox stepping = colourBox(rgb, w, h, 0, 38, 140);
    ASSERT_GT(stepping.count, 100) << "no stepping popup after a click on a stepping label";
    EXPECT_GE(stepping.x0, lx - 2) << "the stepping popup is not beside the pointer";
    EXPECT_LE(stepping.x0, lx + 40) << "the stepping popup is not beside the pointer";
}

TEST_F(ZarvoProgram, ARightClickOnAnEditingPinHandleOpensTheHandlesMenuBesideThePointer) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted pointer is checked in the plain build",
                      "xdotool not installed; skipping the scripted pointer"))
        return;
    const std::string model = root + "/one.ldr";
    zarvo_test::writeBytes(model, "0 One brick\r\n0 Name: one.ldr\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n");
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture area = steadyModel("zarvo_program_handle_menu_before.png", 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
    // The menu windows' caption band ("menu_capBG") that a picture has and the one before lacks.
    auto newCaption = [&](const std::vector<unsigned char>& before, const std::vector<unsigned char>& after) {
        ColourBox box;
        auto isCaption = [](const unsigned char* p) {
            return std::abs(p[0] - 0) <= 3 && std::abs(p[1] - 38) <= 3 && std::abs(p[2] - 140) <= 3;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = (size_t(y) * w + x) * 3;
                if (isCaption(&after[i]) && !isCaption(&before[i])) {
                    box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                    box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
                    ++box.count;
                }
            }
        return box;
    };
    // The height of a menu window: its white frame down from the caption.
    auto frameHeight = [&](const std::vector<unsigned char>& pic, const ColourBox& box) {
        int y = box.y0;
        while (y < h) {
            const unsigned char* p = &pic[(size_t(y) * w + box.x0 - 1) * 3];
            if (p[0] < 250 || p[1] < 250 || p[2] < 250)
                break;
            ++y;
        }
        return y - box.y0;
    };
    const ShownFrames frames = shownFrames(dpy);
    auto rightClickAt = [&](int x, int y, const char* picture) {
        frames.press(display, moveTo(win, x, y) + " mousemove_relative -- 1 0", 5s);
        const std::vector<unsigned char> before = photograph(dpy, win, picture, w, h);
        frames.press(display, "click 3");
        rgb = photograph(dpy, win, picture, w, h);
        return newCaption(before, rgb);
    };

    // The editing popup on empty ground, for its size; closed again through its close button.
    const ColourBox editing = rightClickAt(area.x0 + 40, area.y0 + (area.y1 - area.y0) / 3,
                                           "zarvo_program_handle_menu_editing.png");
    ASSERT_GT(editing.count, 100) << "no popup after a right click in the view";
    const int editingHeight = frameHeight(rgb, editing);
    frames.press(display, moveTo(win, editing.x1 - 12, (editing.y0 + editing.y1) / 2), 10s);
    frames.press(display, "click 1");

    // Zoomed out (the brick fills the pane, the pin would stand above it), select the brick (the
    // middle of the model's box, the compass corner left out); the move mode (M) gives the pin
    // its cross, the rotate mode (R) its wheel in the cross's place.
    frames.press(display, moveTo(win, (area.x0 + area.x1) / 2, (area.y0 + area.y1) / 2), 10s);
    for (int i = 0; i < 4; ++i) {
        frames.press(display, "click 5");
    }
    rgb = photograph(dpy, win, "zarvo_program_handle_menu_closed.png", w, h);
    int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
    for (int y = area.y0 + 50; y <= area.y1 - 45; ++y)
        for (int x = area.x0; x <= area.x1 - 45; ++x)
            if ((x > area.x0 + 190 || y < area.y1 - 190) && area.differs(&rgb[(size_t(y) * w + x) * 3]))
                bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
    ASSERT_GT(bx1 - bx0, 20) << "no model box";
    int cx = (bx0 + bx1) / 2, cy = (by0 + by1) / 2;
    ASSERT_TRUE(modelPixelNear(area, rgb, w, cx, cy));
    frames.press(display, moveTo(win, cx, cy) + " mousemove_relative -- 1 0", 5s);
    frames.press(display, "click 1");
    frames.press(display, moveTo(win, area.x0 + 8, area.y0 + 8), 10s);
    // The ground plane (T): the automatic plane of this view angle is the side one.
    frames.press(display, "key t", 3s);
    frames.press(display, "key m");
    const std::vector<unsigned char> cross = photograph(dpy, win, "zarvo_program_handle_menu_pin.png", w, h);
    frames.press(display, "key r");
    const std::vector<unsigned char> wheel = photograph(dpy, win, "zarvo_program_handle_menu_wheel.png", w, h);
    frames.press(display, "key m");
    ASSERT_EQ(cross.size(), wheel.size());
    // The cross's dark blue pixels that the wheel replaced; a solid pixel about halfway out
    // along an arm is a move handle.
    std::vector<char> arm(size_t(w) * h, 0);
    long n = 0, sx = 0, sy = 0;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x) {
            const unsigned char* p = &cross[(size_t(y) * w + x) * 3];
            const unsigned char* q = &wheel[(size_t(y) * w + x) * 3];
            const int changed = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            if (changed > 60 && p[2] > p[0] + 40 && p[2] > p[1] + 15 && p[0] < 100 && p[1] < 120) {
                arm[size_t(y) * w + x] = 1;
                ++n, sx += x, sy += y;
            }
        }
    ASSERT_GT(n, 20) << "no pin cross in zarvo_program_handle_menu_pin.png";
    const double mx = double(sx) / n, my = double(sy) / n;
    double reach = 0;
    for (int y = area.y0; y <= area.y1; ++y)
        for (int x = area.x0; x <= area.x1; ++x)
            if (arm[size_t(y) * w + x])
                reach = std::max(reach, std::hypot(x - mx, y - my));
    int pinX = -1, pinY = -1;
    double best = 1e9;
    for (int y = area.y0 + 1; y < area.y1; ++y)
        for (int x = area.x0 + 1; x < area.x1; ++x) {
            bool solid = true;
            for (int k = 0; k < 9 && solid; ++k)
                solid = arm[size_t(y + k / 3 - 1) * w + x + k % 3 - 1] != 0;
            const double off = std::fabs(std::hypot(x - mx, y - my) - 0.55 * reach);
            if (solid && off < best)
                best = off, pinX = x, pinY = y;
        }
    ASSERT_GE(pinX, 0) << "no solid arm of the pin cross";

    // A right click on the arm opens the handles' menu beside the pointer: a short one, not the
    // editing popup; nothing moved.
    const ColourBox handles = rightClickAt(pinX - 1, pinY, "zarvo_program_handle_menu.png");
    ASSERT_GT(handles.count, 100) << "no popup after a right click on the pin";
    EXPECT_GE(handles.x0, pinX - 2) << "the popup is not beside the pointer";
    EXPECT_LE(handles.x0, pinX + 40) << "the popup is not beside the pointer";
    EXPECT_LE(handles.y0, pinY + 40) << "the popup is not beside the pointer";
    EXPECT_LT(frameHeight(rgb, handles), editingHeight - 40) << "not the handles' menu";
    EXPECT_FALSE(logShows(root, "Handle drag in tool mode", 1s)) << "the right click dragged the handle";
}

// A model's own snap meta line: F11 draws it above the two bricks, hovering it lights it in
// the hot colour and puts its description in the status hint, and a press and drag moves it as
// one undo entry.
TEST_F(ZarvoProgram, AModelsOwnSnapMetaShowsWithF11AndIsHotAndDraggedUnderThePointer) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted pointer"))
        return;
    const std::string original = withCrLf("0 Own snap meta\n"
                                          "1 4 -60 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                          "1 4 60 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                          "0 !ZARVO SNAP_CYL [ID=test] [gender=M] [secs=R 10 10] [pos=0 -30 0]\n");
    const std::string model = root + "/own-snap.ldr";
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.ldr";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture area = steadyModel("zarvo_program_own_snap_before.png", 180s);
    const ColourBlob bricks = blobOf(rgb, w, h, area, reddish);
    ASSERT_GT(bricks.count, 100) << "the red bricks are not in view";
    const std::string winId = std::to_string(win);
    const ShownFrames frames = shownFrames(dpy);
    auto moveTo = [&](int x, int y) {
        frames.press(display, "mousemove --window " + winId + " " + std::to_string(x) + " " + std::to_string(y), 5s);
    };
    // Focus the view with a click on empty space, and leave the pointer there.
    const int restX = area.x1 - 60, restY = area.y0 + 60;
    moveTo(restX, restY);
    frames.press(display, "click 1");
    const std::vector<unsigned char> off = photograph(dpy, win, "zarvo_program_own_snap_off.png", w, h);
    frames.press(display, "key F11");
    const std::vector<unsigned char> shown = photograph(dpy, win, "zarvo_program_own_snap_shown.png", w, h);
    ASSERT_EQ(shown.size(), off.size());
    auto differs = [&](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int x, int y) {
        const size_t i = (size_t(y) * w + x) * 3;
        return std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60;
    };
    // The meta floats above the bricks; the bricks' own stud points lie on them.
    const int gapX0 = bricks.x0, gapX1 = bricks.x1;
    const int gapY0 = area.y0 + 43, gapY1 = bricks.y0 - 12;
    ASSERT_GT(gapY1, gapY0 + 20) << "no room above the bricks";
    long metaPixels = 0;
    double sx = 0, sy = 0;
    for (int y = gapY0; y <= gapY1; ++y)
        for (int x = gapX0; x <= gapX1; ++x)
            if (differs(shown, off, x, y)) {
                ++metaPixels;
                sx += x, sy += y;
            }
    ASSERT_GT(metaPixels, 20) << "F11 drew no snap meta between the bricks";
    // The changed pixel nearest to their middle lies on the meta's lines.
    int px = -1, py = -1;
    double best = 1e30;
    for (int y = gapY0; y <= gapY1; ++y)
        for (int x = gapX0; x <= gapX1; ++x) {
            const double d = std::hypot(x - sx / metaPixels, y - sy / metaPixels);
            if (differs(shown, off, x, y) && d < best)
                best = d, px = x, py = y;
        }
    moveTo(px, py);
    frames.press(display, "mousemove_relative -- 1 0", 5s);
    const std::vector<unsigned char> hot = photograph(dpy, win, "zarvo_program_own_snap_hot.png", w, h);
    ASSERT_EQ(hot.size(), shown.size());
    long lit = 0;
    for (int y = gapY0; y <= gapY1; ++y)
        for (int x = gapX0; x <= gapX1; ++x)
            lit += differs(hot, shown, x, y) && differs(shown, off, x, y) ? 1 : 0;
    EXPECT_GT(lit, metaPixels / 3) << "the hovered meta is not drawn in the hot colour";
    // The hint label in the middle of the status strip now holds the meta's description.
    long hintPixels = 0;
    for (int y = h - 28; y < h - 2; ++y)
        for (int x = w / 5; x < w * 7 / 10; ++x)
            hintPixels += differs(hot, shown, x, y) ? 1 : 0;
    EXPECT_GT(hintPixels, 40) << "no hint for the hovered meta";

    // Press on it and drag it to the right.
    frames.press(display, "mousedown 1", 2s);
    for (int i = 1; i <= 10; ++i) {
        moveTo(px + 1 + 6 * i, py);
    }
    frames.press(display, "mouseup 1");
    moveTo(restX, restY);
    photograph(dpy, win, "zarvo_program_own_snap_moved.png", w, h);

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
    EXPECT_EQ(readAll(endState), original) << "undo gives the original bytes";
    EXPECT_EQ(readAll(endState + ".undos"), "1\n") << "the drag is one undo entry";
    EXPECT_NE(edited.find("SNAP_CYL"), std::string::npos) << edited;
    EXPECT_EQ(edited.find("[pos=0 -30 0]"), std::string::npos) << "the meta moved: " << edited;
    EXPECT_EQ(placementOf(edited, "3001.dat"), placementOf(original, "3001.dat")) << "the bricks stayed";
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// Ctrl+C and Ctrl+V in the editing view on a first start: the remembered answers settle every
// question that applies to two plain bricks, so the copy goes to the clipboard and the paste
// adds it without a dialog.
TEST_F(ZarvoProgram, CopyAndPasteKeysInTheViewPasteTheCopyWithTheFirstStartAnswers) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted editing is checked in the plain build",
                      "xdotool not installed; skipping the scripted editing"))
        return;
    const std::string model = root + "/copy.ldr";
    const std::string original = withCrLf("0 Copy\n0 Name: copy.ldr\n"
                                          "1 4 20 0 30 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                          "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n");
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.ldr";
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture shown = steadyModel("zarvo_program_copy_before.png", 180s);
    ASSERT_GT(shown.modelPixels, 100) << "no model in the editing area";
    const int cx = (shown.x0 + shown.x1) / 2, cy = (shown.y0 + shown.y1) / 2;
    const ShownFrames frames = shownFrames(dpy);
    auto pointAtView = [&] {
        EXPECT_TRUE(frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(cx) + " " +
                            std::to_string(cy), 5s));
    };
    // A first start answers every question that applies here ("never", "always", or a "yes"
    // whose case does not arise): neither key asks.
    auto noDialog = [&](const char* keys, const char* title) {
        pointAtView();
        EXPECT_TRUE(xdotool(display, std::string("key ") + keys)) << keys;
        const auto until = std::chrono::steady_clock::now() + 4s;
        while (std::chrono::steady_clock::now() < until) {
            EXPECT_EQ(findAnyWindow(dpy, title, child.pid), 0u) << "\"" << title << "\" asked after " << keys;
            std::this_thread::sleep_for(200ms);
        }
    };
    pointAtView();
    EXPECT_TRUE(frames.press(display, "key ctrl+a"));
    noDialog("ctrl+c", "Copy selection to clipboard");
    noDialog("ctrl+v", "Paste from clipboard");
    waitForSteadyWindow(dpy, win);
    photograph(dpy, win, "zarvo_program_copy_after.png", w, h);
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
    auto count = [&](const std::string& part) {
        int n = 0;
        for (size_t at = edited.find(part); at != std::string::npos; at = edited.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("3001.dat"), 2) << edited;
    EXPECT_EQ(count("3003.dat"), 2) << edited;
    EXPECT_EQ(allLogs(root + "/state").find("can not be asked"), std::string::npos);
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// A hose (a path part) in the program: its skins follow the curve; its second path point,
// selected by its row in the source window, moves with an arrow key and the hose follows;
// Ctrl+Z puts it back and Ctrl+S writes the regenerated block, as the golden file holds it.
TEST_F(ZarvoProgram, AHosesPathPointMovesByKeyTheHoseFollowsAndSaveWritesItsBlock) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted keys are checked in the plain build",
                      "xdotool not installed; skipping the scripted keys"))
        return;
    const std::string model = root + "/hose.ldr";
    const std::string original = withCrLf(readAll(ZARVO_TEST_DATA_DIR "/generated/hose.ldr"));
    ASSERT_FALSE(original.empty());
    zarvo_test::writeBytes(model, original);
    // A first run writes the settings; the layout then gets a source window left of the view.
    ASSERT_NO_FATAL_FAILURE(writeSettingsFirst(model));
    ASSERT_NO_FATAL_FAILURE(
        replaceMainLayout("[ver 275 [hor 250 [colBin 0] [partBin 1]] [ver 250 [srcWin] [editArea]]]"));
    zarvo_test::writeBytes(model, original);
    ASSERT_NO_FATAL_FAILURE(openModel(model, std::string(), 180s));
    steadyModel("zarvo_program_hose.png", 180s);
    const ColourBox source = paneAt(rgb, w, h, sourcePaneX(rgb, w, h / 2, w) + 1, h / 2, 77, 115, 166);
    ASSERT_GT(source.x1, source.x0 + 150) << "no source window left of the view";
    // The view: right of the source window, as high as it.
    const int vx0 = source.x1 + 8, vx1 = w - 8, vy0 = source.y0, vy1 = source.y1;
    ASSERT_GT(vx1 - vx0, 200);
    // The skins (main colour 16: yellow) laid along the curve from the start cap.
    struct Hose {
        long pixels = 0;
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    };
    auto hoseIn = [&](const std::vector<unsigned char>& pic) {
        Hose o;
        for (int y = vy0; y <= vy1; ++y)
            for (int x = vx0; x <= vx1; ++x) {
                const unsigned char* p = &pic[(size_t(y) * w + x) * 3];
                if (p[0] > 150 && p[1] > 120 && p[2] < 110 && p[0] > p[2] + 80) {
                    ++o.pixels;
                    o.x0 = std::min(o.x0, x), o.x1 = std::max(o.x1, x);
                    o.y0 = std::min(o.y0, y), o.y1 = std::max(o.y1, y);
                }
            }
        return o;
    };
    const Hose shown = hoseIn(rgb);
    ASSERT_GT(shown.pixels, 1500) << "no hose in the view";
    // It bends: from the cap at the origin up and to the right, filling its box only in part.
    EXPECT_GT(shown.x1 - shown.x0, 40);
    EXPECT_GT(shown.y1 - shown.y0, 40);
    EXPECT_LT(shown.pixels * 10, long(shown.x1 - shown.x0 + 1) * (shown.y1 - shown.y0 + 1) * 8);

    // The rows of the source window: bands of bright text, the empty fifth line has none.
    std::vector<std::pair<int, int>> bands;
    const int left = source.x0 + 20, right = source.x1 - 40;
    for (int y = source.y0 + 10, from = -1; y < source.y1 - 30; ++y) {
        int bright = 0;
        for (int x = left; x < right; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            bright += std::max({p[0], p[1], p[2]}) >= 200 ? 1 : 0;
        }
        const bool text = bright > 0 && bright < (right - left) * 8 / 10;
        if (text && from < 0)
            from = y;
        if (!text && from >= 0) {
            if (y - from >= 4)  // not the underscore of a line above
                bands.emplace_back(from, y - 1);
            from = -1;
        }
    }
    std::string bandText;
    for (const auto& b : bands)
        bandText += " " + std::to_string(b.first) + "-" + std::to_string(b.second);
    ASSERT_GE(bands.size(), 9u) << "the hose's nine text lines are not shown as rows:" << bandText;
    const ShownFrames frames = shownFrames(dpy);
    const auto move = [&](int x, int y) {
        return frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(x) + " " +
                                         std::to_string(y), 5s);
    };
    // The seventh text row is the second PATH_POINT (file line 8).
    ASSERT_TRUE(move(source.x0 + 60, (bands[6].first + bands[6].second) / 2)) << bandText;
    frames.press(display, "click 1");
    // Keys go to the window under the pointer: the view's lower right corner, off the hose.
    move(vx1 - 6, vy1 - 40);
    const std::vector<unsigned char> selected = photograph(dpy, win, "zarvo_program_hose_selected.png", w, h);
    auto differing = [&](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        long n = 0;
        for (int y = vy0; y <= vy1; ++y)
            for (int x = vx0; x <= vx1; ++x) {
                const size_t i = (size_t(y) * w + x) * 3;
                n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60;
            }
        return n;
    };
    // The move mode (M), then one step to the right.
    EXPECT_TRUE(frames.press(display, "key m"));
    EXPECT_TRUE(xdotool(display, "key Right"));
    steadyModel("zarvo_program_hose_moved.png", 60s);
    const long movedDiff = differing(selected, rgb);
    const Hose moved = hoseIn(rgb);
    EXPECT_GT(movedDiff, 500) << "the hose did not follow its moved point";
    EXPECT_GT(moved.pixels, 1500);
    EXPECT_NE(moved.x1, shown.x1) << "the hose's far end stayed where it was";

    EXPECT_TRUE(frames.press(display, "key ctrl+z"));
    steadyModel("zarvo_program_hose_undone.png", 60s);
    // Compared by the hose's own pixels: the coordinate label may sit elsewhere now.
    auto hoseDiffering = [&](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        auto yellow = [](const unsigned char* p) { return p[0] > 150 && p[1] > 120 && p[2] < 110 && p[0] > p[2] + 80; };
        long n = 0;
        for (int y = vy0; y <= vy1; ++y)
            for (int x = vx0; x <= vx1; ++x) {
                const size_t i = (size_t(y) * w + x) * 3;
                n += yellow(&a[i]) != yellow(&b[i]);
            }
        return n;
    };
    EXPECT_LT(hoseDiffering(selected, rgb) * 4, movedDiff) << "undo did not bring the hose back";
    const Hose undone = hoseIn(rgb);
    EXPECT_NEAR(undone.x1, shown.x1, 2);
    EXPECT_NEAR(undone.y0, shown.y0, 2);

    // Saved (the undone edit still counts as unsaved): the block is regenerated after the
    // GENERATED meta, the header's !LDRAW_ORG line is gone, as the golden file holds it.
    const long long savedBefore = modifiedNs(model);
    std::this_thread::sleep_for(1100ms);
    EXPECT_TRUE(xdotool(display, "key ctrl+s"));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (modifiedNs(model) == savedBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    EXPECT_NE(modifiedNs(model), savedBefore) << "Ctrl+S did not write the file";
    const std::string saved = steadyBytes(model);
    const std::string golden = readAll(ZARVO_TEST_DATA_DIR "/generated/hose_saved.ldr");
    if (saved != golden)
        zarvo_test::writeBytes(ZARVO_TEST_OUTPUT_DIR "/hose_program_saved.actual.ldr", saved);
    EXPECT_EQ(saved, golden) << "written: " ZARVO_TEST_OUTPUT_DIR "/hose_program_saved.actual.ldr";
    EXPECT_EQ(findMessageBox(dpy, child.pid), 0u);

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

namespace {

// The pixels of the colour within radius of the pixel nearest to (x, y) that has at least 20
// of them around it: one ball (stray edge pixels left out).
ColourBlob ballNear(const std::vector<unsigned char>& rgb, int w, const EditAreaPicture& area, int x, int y,
                    int radius, bool (*is)(int, int, int)) {
    auto around = [&](int cx, int cy) {
        int n = 0;
        for (int py = std::max(area.y0, cy - radius); py <= std::min(area.y1, cy + radius); ++py)
            for (int px = std::max(area.x0, cx - radius); px <= std::min(area.x1, cx + radius); ++px) {
                const unsigned char* p = &rgb[(size_t(py) * w + px) * 3];
                n += is(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    };
    int bx = -1, by = -1;
    double best = 1e30;
    for (int py = area.y0 + 43; py <= area.y1; ++py)
        for (int px = area.x0; px <= area.x1; ++px) {
            const unsigned char* p = &rgb[(size_t(py) * w + px) * 3];
            const double d = std::hypot(px - x, py - y);
            if (d < best && is(p[0], p[1], p[2]) && around(px, py) >= 20)
                best = d, bx = px, by = py;
        }
    ColourBlob b;
    if (bx < 0)
        return b;
    for (int py = std::max(area.y0, by - radius); py <= std::min(area.y1, by + radius); ++py)
        for (int px = std::max(area.x0, bx - radius); px <= std::min(area.x1, bx + radius); ++px) {
            const unsigned char* p = &rgb[(size_t(py) * w + px) * 3];
            if (!is(p[0], p[1], p[2]))
                continue;
            ++b.count;
            b.sx += px, b.sy += py;
            b.x0 = std::min(b.x0, px), b.x1 = std::max(b.x1, px);
            b.y0 = std::min(b.y0, py), b.y1 = std::max(b.y1, py);
        }
    return b;
}

// The next control handle's pale green and the hot handle's white (both as the lit balls show
// them), and the hose's yellow.
bool paleGreen(int r, int g, int b) {
    return g >= 50 && r >= 20 && b >= 20 && g > r + 25 && g > b + 25 && std::abs(r - b) < 15;
}
bool hotWhite(int r, int g, int b) {
    return r >= 50 && std::abs(r - g) < 12 && std::abs(g - b) < 12;
}
bool hoseYellow(int r, int g, int b) { return r > 150 && g > 120 && b < 110 && r > b + 80; }

}  // namespace

// A path point's next control handle in the program: hovered it lights, dragged along its axis
// the hose bends while the button is held, and one Ctrl+Z brings the same picture back; the
// drag is one undo entry that changes nextCPDist only.
// A hose's path point made a circle of radius 30 in its properties dialog: the hose changes,
// one Ctrl+Z and a save write what the untouched hose saves, a redo saves the circle. A length
// constraint added on the "Path" page of "Edit header" is saved.
TEST_F(ZarvoProgram, AHosesPathPointBecomesACircleInItsDialogAndThePathPageAddsALength) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted keys are checked in the plain build",
                      "xdotool not installed; skipping the scripted keys"))
        return;
    const std::string model = root + "/hose.ldr";
    const std::string original = withCrLf(readAll(ZARVO_TEST_DATA_DIR "/generated/hose.ldr"));
    ASSERT_FALSE(original.empty());
    zarvo_test::writeBytes(model, original);
    // A first run writes the settings; the layout then gets a source window left of the view.
    ASSERT_NO_FATAL_FAILURE(writeSettingsFirst(model));
    ASSERT_NO_FATAL_FAILURE(
        replaceMainLayout("[ver 275 [hor 250 [colBin 0] [partBin 1]] [ver 250 [srcWin] [editArea]]]"));
    zarvo_test::writeBytes(model, original);
    ASSERT_NO_FATAL_FAILURE(openModel(model, std::string(), 180s));
    steadyModel("zarvo_program_hose_circle.png", 180s);
    const ColourBox source = paneAt(rgb, w, h, sourcePaneX(rgb, w, h / 2, w) + 1, h / 2, 77, 115, 166);
    ASSERT_GT(source.x1, source.x0 + 150) << "no source window left of the view";
    const int vx0 = source.x1 + 8, vx1 = w - 8, vy0 = source.y0, vy1 = source.y1;
    // The rows of the source window: bands of bright text (as the key test finds them).
    std::vector<std::pair<int, int>> bands;
    const int left = source.x0 + 20, right = source.x1 - 40;
    for (int y = source.y0 + 10, from = -1; y < source.y1 - 30; ++y) {
        int bright = 0;
        for (int x = left; x < right; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            bright += std::max({p[0], p[1], p[2]}) >= 200 ? 1 : 0;
        }
        const bool text = bright > 0 && bright < (right - left) * 8 / 10;
        if (text && from < 0)
            from = y;
        if (!text && from >= 0) {
            if (y - from >= 4)
                bands.emplace_back(from, y - 1);
            from = -1;
        }
    }
    ASSERT_GE(bands.size(), 9u) << "the hose's nine text lines are not shown as rows";
    const ShownFrames frames = shownFrames(dpy);
    const auto move = [&](Window in, int x, int y) {
        return frames.press(display, "mousemove --window " + std::to_string(in) + " " + std::to_string(x) + " " +
                                         std::to_string(y), 5s);
    };
    auto press = [&](const std::string& keys) { EXPECT_TRUE(frames.press(display, "key " + keys)) << keys; };
    // The seventh text row is the second PATH_POINT; keys go to the view under the pointer.
    ASSERT_TRUE(move(win, source.x0 + 60, (bands[6].first + bands[6].second) / 2));
    frames.press(display, "click 1");
    move(win, vx1 - 6, vy1 - 40);
    const std::vector<unsigned char> before = photograph(dpy, win, "zarvo_program_hose_circle_before.png", w, h);

    press("Return");
    const Window dialog = waitFor(child, [&] { return findMessageBox(dpy, child.pid); }, 30s);
    ASSERT_NE(dialog, 0u) << "Enter opened no path point dialog";
    waitForSteadyWindow(dpy, dialog);
    // "Type" is the first row: its list opens, the second entry ("Circle") is taken; then the
    // radius of the row below and Enter (Accept).
    ASSERT_TRUE(move(dialog, 314, 45));
    frames.press(display, "click 1");
    press("Down");
    press("Return");
    ASSERT_TRUE(move(dialog, 314, 85));
    frames.press(display, "click 1");
    press("ctrl+a");
    EXPECT_TRUE(frames.press(display, "type --delay 40 30"));
    photograph(dpy, dialog, "zarvo_program_hose_circle_dialog.png", w, h);
    press("Return");
    const auto closed = std::chrono::steady_clock::now() + 30s;
    while (findMessageBox(dpy, child.pid) && std::chrono::steady_clock::now() < closed)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(findMessageBox(dpy, child.pid), 0u) << "Accept left the dialog open";
    move(win, vx1 - 6, vy1 - 40);
    steadyModel("zarvo_program_hose_circle_after.png", 60s);
    long changed = 0;
    for (int y = vy0; y <= vy1; ++y)
        for (int x = vx0; x <= vx1; ++x) {
            const size_t i = (size_t(y) * w + x) * 3;
            changed += std::abs(rgb[i] - before[i]) + std::abs(rgb[i + 1] - before[i + 1]) +
                           std::abs(rgb[i + 2] - before[i + 2]) > 60;
        }
    EXPECT_GT(changed, 500) << "the hose did not change";

    auto save = [&]() {
        const long long was = modifiedNs(model);
        std::this_thread::sleep_for(1100ms);
        xdotool(display, "key ctrl+s");
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (modifiedNs(model) == was && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(200ms);
        EXPECT_NE(modifiedNs(model), was) << "Ctrl+S did not write the file";
        return steadyBytes(model);
    };
    press("ctrl+z");
    const std::string undone = save();
    const std::string golden = readAll(ZARVO_TEST_DATA_DIR "/generated/hose_saved.ldr");
    EXPECT_EQ(undone, golden) << "one undo writes what the untouched hose saves";
    press("ctrl+shift+z");
    const std::string circle = save();
    EXPECT_NE(circle.find("[type=circle] [posOri=60 -60 0"), std::string::npos) << circle;
    EXPECT_NE(circle.find("[cirR=30]"), std::string::npos) << circle;

    // "Edit header" (Enter with nothing selected), its "Path" page: a new length constraint.
    press("ctrl+shift+a");
    press("Return");
    const Window header = waitFor(child, [&] { return findAnyWindow(dpy, "Edit header", child.pid); }, 30s);
    ASSERT_NE(header, 0u) << "Enter with nothing selected opened no header dialog";
    waitForSteadyWindow(dpy, header);
    const auto clickAt = [&](int x, int y) {
        EXPECT_TRUE(move(header, x, y));
        frames.press(display, "click 1");
    };
    clickAt(308, 23);   // the "Path" tab
    clickAt(110, 529);  // "New"
    clickAt(596, 84);   // "Target length"
    press("ctrl+a");
    EXPECT_TRUE(xdotool(display, "type --delay 40 120"));
    clickAt(596, 158);  // "Part name"
    EXPECT_TRUE(frames.press(display, "type --delay 40 hose120.dat"));
    photograph(dpy, header, "zarvo_program_hose_path_page.png", w, h);
    press("Return");
    // The question about keeping the author as the default: declined.
    for (int i = 0; i < 2 && findAnyWindow(dpy, "Edit header", child.pid); ++i)
        press("Escape");
    const auto gone = std::chrono::steady_clock::now() + 30s;
    while (findAnyWindow(dpy, "Edit header", child.pid) && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(findAnyWindow(dpy, "Edit header", child.pid), 0u) << "the header dialog stayed";
    move(win, vx1 - 6, vy1 - 40);
    const std::string constrained = save();
    EXPECT_NE(constrained.find("\r\n0 !ZARVO PATH_LENGTH [lenTarget=120] [lenMargin=0] [partName=hose120.dat]\r\n"),
              std::string::npos)
        << constrained;

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string logs = allLogs(root + "/state");
    const size_t wrong = logs.find("Should not happen");
    EXPECT_EQ(wrong, std::string::npos) << logs.substr(wrong == std::string::npos ? 0 : wrong, 400);
}

TEST_F(ZarvoProgram, AHosesControlHandleLightsAndItsDragBendsTheHoseAsOneUndoEntry) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the scripted pointer is checked in the plain build",
                      "xdotool not installed; skipping the scripted pointer"))
        return;
    const std::string model = root + "/hose.ldr";
    const std::string original = withCrLf(readAll(ZARVO_TEST_DATA_DIR "/generated/hose.ldr"));
    ASSERT_FALSE(original.empty());
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.ldr";
    // The handle's drag direction is laid out for the right-hand start.
    startFromTheRightViewAngle(root);
    ASSERT_NO_FATAL_FAILURE(editModel(model, endState));
    const EditAreaPicture area = steadyModel("zarvo_program_hose_handles.png", 180s);
    const std::string winId = std::to_string(win);
    const ShownFrames frames = shownFrames(dpy);
    auto moveTo = [&](int x, int y) {
        frames.press(display, "mousemove --window " + winId + " " + std::to_string(x) + " " + std::to_string(y), 5s);
    };
    // Rest the pointer on empty space (a click there focuses the view).
    const int restX = area.x1 - 60, restY = area.y0 + 60;
    moveTo(restX, restY);
    frames.press(display, "click 1");
    const std::vector<unsigned char> before = photograph(dpy, win, "zarvo_program_hose_handles_rest.png", w, h);
    auto hosePixels = [&](const std::vector<unsigned char>& pic) {
        long n = 0;
        for (int y = area.y0 + 43; y <= area.y1; ++y)
            for (int x = area.x0; x <= area.x1; ++x) {
                const unsigned char* p = &pic[(size_t(y) * w + x) * 3];
                n += hoseYellow(p[0], p[1], p[2]);
            }
        return n;
    };
    // Pixels whose hose colour differs; offAxis: only those farther than 20 pixels from the
    // handle's axis, where the ball and its line move, so that only the hose itself counts.
    double axisX = 0, axisY = 0, axisDx = 0, axisDy = 1;
    auto hoseDiffering = [&](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                             bool offAxis = false) {
        long n = 0;
        for (int y = area.y0 + 43; y <= area.y1; ++y)
            for (int x = area.x0; x <= area.x1; ++x) {
                if (offAxis && std::abs((x - axisX) * axisDy - (y - axisY) * axisDx) <= 20)
                    continue;
                const size_t i = (size_t(y) * w + x) * 3;
                n += hoseYellow(a[i], a[i + 1], a[i + 2]) != hoseYellow(b[i], b[i + 1], b[i + 2]);
            }
        return n;
    };
    ASSERT_GT(hosePixels(before), 1500) << "no hose in the view";
    // The first point sits at the start cap: its next handle is the pale green ball nearest to
    // the hose's lowest yellow pixel (the cap end at the origin).
    int capX = -1, capY = -1;
    for (int y = area.y1; y >= area.y0 + 43 && capY < 0; --y)
        for (int x = area.x0; x <= area.x1; ++x) {
            const unsigned char* p = &before[(size_t(y) * w + x) * 3];
            if (hoseYellow(p[0], p[1], p[2])) {
                capX = x, capY = y;
                break;
            }
        }
    ASSERT_GE(capY, 0);
    const ColourBlob handle = ballNear(before, w, area, capX, capY, 12, paleGreen);
    ASSERT_GT(handle.count, 6) << "no next control handle in view";
    // Its axis runs from the point (at the cap end) through it.
    double dx = handle.cx() - capX, dy = handle.cy() - capY;
    const double len = std::hypot(dx, dy);
    ASSERT_GT(len, 8) << "the handle lies on its point";
    dx /= len, dy /= len;
    axisX = capX, axisY = capY, axisDx = dx, axisDy = dy;

    // Hovered, the ball lights in the hot colour.
    moveTo(handle.cx(), handle.cy());
    frames.press(display, "mousemove_relative -- 1 0", 5s);
    const std::vector<unsigned char> hot = photograph(dpy, win, "zarvo_program_hose_handle_hot.png", w, h);
    const ColourBlob green = ballNear(hot, w, area, handle.cx(), handle.cy(), 10, paleGreen);
    EXPECT_TRUE(green.count == 0 || std::hypot(green.cx() - handle.cx(), green.cy() - handle.cy()) > 20)
        << "the hovered ball kept its own colour";
    EXPECT_GT(ballNear(hot, w, area, handle.cx(), handle.cy(), 10, hotWhite).count, handle.count / 2)
        << "the hovered ball is not lit";

    // Dragged outwards along its axis: the hose bends while the button is held.
    auto drag = [&](const std::string& shot) {
        moveTo(handle.cx(), handle.cy());
        frames.press(display, "mousemove_relative -- 1 0", 5s);
        frames.press(display, "mousedown 1", 2s);
        for (int i = 1; i <= 12; ++i) {
            moveTo(int(std::lround(handle.cx() + 1 + dx * 8 * i)), int(std::lround(handle.cy() + dy * 8 * i)));
        }
        const std::vector<unsigned char> held = photograph(dpy, win, shot, w, h);
        frames.press(display, "mouseup 1");
        moveTo(restX, restY);
        return held;
    };
    const std::vector<unsigned char> held = drag("zarvo_program_hose_handle_dragging.png");
    // The handle, still lit, went along with the pointer; the hose bends a little from here.
    const ColourBlob moved = ballNear(held, w, area, int(handle.cx() + dx * 96), int(handle.cy() + dy * 96), 12, hotWhite);
    EXPECT_GT(std::hypot(moved.cx() - handle.cx(), moved.cy() - handle.cy()), 40) << "the handle stayed";
    const long bent = hoseDiffering(before, held);
    EXPECT_GT(bent, 80) << "the hose did not bend while dragging";
    // The hose itself, away from the handle's ball and line, took a new curve.
    EXPECT_GT(hoseDiffering(before, held, true), 150) << "the hose was not generated again while dragging";
    const std::vector<unsigned char> released = photograph(dpy, win, "zarvo_program_hose_handle_dragged.png", w, h);
    EXPECT_GT(hoseDiffering(before, released, true), 150) << "the bend went with the release";

    // One Ctrl+Z: the picture of before.
    EXPECT_TRUE(frames.press(display, "key ctrl+z"));
    const std::vector<unsigned char> undone = photograph(dpy, win, "zarvo_program_hose_handle_undone.png", w, h);
    EXPECT_LT(hoseDiffering(before, undone) * 10, bent) << "one undo did not bring the hose back";

    // Dragged again and left: the end state undoes exactly one entry, which changed the
    // handle's distance only.
    drag("zarvo_program_hose_handle_dragging2.png");
    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    const std::string edited = readAll(endState + ".edited");
    ASSERT_FALSE(edited.empty()) << readAll(root + "/stderr.txt");
    EXPECT_EQ(readAll(endState + ".undos"), "1\n") << "the drag is one undo entry";
    EXPECT_EQ(readAll(endState), original) << "undo gives the original bytes";
    EXPECT_EQ(differingLines(edited, original), 1) << edited;
    EXPECT_EQ(edited.find("[posOri=0 0 0 1 0 0 0 1 0 0 0 1] [prevCPDist=30] [nextCPDist=30]"), std::string::npos)
        << "the first point's next distance stayed: " << edited;
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// On a copy of the Falcon: a pasted part is being placed when Delete comes (the running tool
// keeps it), Escape ends the placement, undo goes back to the start and Ctrl+S writes the
// original bytes.
TEST_F(ZarvoProgram, APastedPartDeletedWhilePlacedUndoesToTheFalconsOwnBytes) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the Falcon is edited in the plain build",
                      "xdotool not installed; skipping the scripted editing"))
        return;
    const std::string model = root + "/falcon.mpd";
    const std::string original = withCrLf(readAll(data + kFalcon));
    ASSERT_FALSE(original.empty());
    zarvo_test::writeBytes(model, original);
    const std::string endState = root + "/end-state.mpd";
    setenv("ZARVO_TEST_END_STATE", endState.c_str(), 1);
    // Each input waits for the frames it causes: under load a frame of the Falcon takes seconds.
    const ShownFrames frames{root + "/render-times.txt"};
    setenv("ZARVO_TEST_RENDER_TIMES", frames.file.c_str(), 1);
    win = startEditing(child, root, data + "/library.zip", model, dpy, display);
    unsetenv("ZARVO_TEST_END_STATE");
    unsetenv("ZARVO_TEST_RENDER_TIMES");
    ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
    const EditAreaPicture shown = steadyModel("zarvo_program_falcon_paste_before.png", 300s, 3s);
    ASSERT_GT(shown.modelPixels, 100) << "no model in the editing area";
    int cx = (shown.mx0 + shown.mx1) / 2, cy = (shown.my0 + shown.my1) / 2;
    ASSERT_TRUE(modelPixelNear(shown, rgb, w, cx, cy));
    auto press = [&](const char* keys, const char* picture) {
        // (Copying and saving draw nothing.)
        frames.press(display, std::string("key ") + keys, 5s);
        return photograph(dpy, win, picture, w, h);
    };
    ASSERT_TRUE(frames.press(display, moveTo(win, cx, cy), 10s));
    frames.press(display, "mousemove_relative -- 1 0", 10s);
    frames.press(display, "click 1");
    const std::vector<unsigned char> copied = press("ctrl+c", "zarvo_program_falcon_paste_copied.png");
    press("ctrl+v", "zarvo_program_falcon_paste_placing.png");
    // The pasted copy follows the pointer while it is placed; Delete leaves it there.
    frames.press(display, "mousemove_relative -- 40 20", 10s);
    const std::vector<unsigned char> deleting = press("Delete", "zarvo_program_falcon_paste_delete.png");
    ASSERT_EQ(deleting.size(), copied.size());
    long changed = 0;
    for (size_t i = 0; i < copied.size(); i += 3)
        changed += copied[i] != deleting[i] || copied[i + 1] != deleting[i + 1] || copied[i + 2] != deleting[i + 2];
    EXPECT_GT(changed, 200) << "no pasted copy at the pointer";
    press("Escape", "zarvo_program_falcon_paste_escape.png");
    for (int i = 0; i < 4; ++i)
        press("ctrl+z", "zarvo_program_falcon_paste_undone.png");
    const long long before = modifiedNs(model);
    std::this_thread::sleep_for(1100ms);
    press("ctrl+s", "zarvo_program_falcon_paste_saved.png");
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (modifiedNs(model) == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    EXPECT_NE(modifiedNs(model), before) << "Ctrl+S did not write the file";
    EXPECT_TRUE(readAll(model) == original) << "the saved Falcon differs from the original";
    EXPECT_EQ(findMessageBox(dpy, child.pid), 0u);

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    // Nothing was left to undo: the end state writes the document as it was at the end.
    EXPECT_EQ(readAll(endState + ".undos"), "0\n");
    EXPECT_TRUE(readAll(endState + ".edited") == original);
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// The first activation of a model that names a missing part shows the missing files overview
// by itself only when the library's "reportMissing" is on: off on a first start (the default),
// on in the second start once the setting says so.
TEST_F(ZarvoProgram, TheMissingFilesReportOpensByItselfOnlyWithReportMissingOn) {
    if (!onOwnDisplay(kNoLDrawData, "sanitizer build: the report is checked in the plain build"))
        return;
    const char* title = "Missing LDraw file dependcies";
    const std::string library = makeTinyLibrary(root);
    const std::string model = root + "/model.ldr";
    ASSERT_TRUE(zarvo_test::writeBytes(model, "0 Model\r\n0 Name: model.ldr\r\n"
                                              "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                                              "1 1 40 0 0 1 0 0 0 1 0 0 0 1 gone1.dat\r\n"));
    const std::string cfgPath = root + "/config/zarvo/config/main.cfg";
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "reportMissing on" : "reportMissing off");
        if (on) {
            std::string cfg = readAll(cfgPath);
            const size_t at = cfg.find("reportMissing=false");
            ASSERT_NE(at, std::string::npos) << cfg;
            cfg.replace(at, std::strlen("reportMissing=false"), "reportMissing=true");
            ASSERT_TRUE(zarvo_test::writeBytes(cfgPath, cfg));
        }
        Child child;
        start(child, root, {model}, library, true, display);
        ASSERT_GT(child.pid, 0);
        Window win = waitFor(child, [&] { return findWindow(dpy, model + " - Zarvo", child.pid); }, 120s);
        ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");
        Window report = waitFor(child, [&] { return findAnyWindow(dpy, title, child.pid); }, on ? 60s : 10s);
        EXPECT_EQ(report != 0, on);
        int w = 0, h = 0;
        photograph(dpy, report ? report : win,
                   on ? "zarvo_program_missing_report_on.png" : "zarvo_program_missing_report_off.png", w, h);
        if (report) {
            requestClose(dpy, report);
            const auto end = std::chrono::steady_clock::now() + 30s;
            while (findAnyWindow(dpy, title, child.pid) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(100ms);
            EXPECT_EQ(findAnyWindow(dpy, title, child.pid), 0u);
        }
        kill(child.pid, SIGTERM);
        ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
        child.pid = -1;
    }
    XCloseDisplay(dpy);
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// "Step rotations" (B) turns the view to the rotation the model's ROTSTEP lines give each step
// as the steps go by; a step that adds none keeps the view.
TEST_F(ZarvoProgram, StepRotationsTurnTheViewAtEachStepOfAModelWithRotSteps) {
    if (!onOwnDisplay(kNeedsLDrawData, "sanitizer build: the views are checked in the plain build",
                      "xdotool not installed; skipping the keys"))
        return;
    const std::string model = root + "/steps.ldr";
    ASSERT_TRUE(zarvo_test::writeBytes(model, withCrLf("0 Steps\n0 Name: steps.ldr\n"
                                                       "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                                       "0 ROTSTEP 0 90 0 ABS\n"
                                                       "1 1 0 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n"
                                                       "0 ROTSTEP 60 0 0 ABS\n"
                                                       "1 14 40 -48 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                                       "0 ROTSTEP 30 45 0 ABS\n")));
    ASSERT_NO_FATAL_FAILURE(editModel(model));
    const EditAreaPicture area = steadyModel("zarvo_program_steprot_start.png", 180s);
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
    // The pointer rests in a corner of the view, off the model.
    const ShownFrames frames = shownFrames(dpy);
    ASSERT_TRUE(frames.press(display, moveTo(win, area.x1 - 60, area.y0 + 60), 10s));
    auto after = [&](const char* keys, const std::string& picture) {
        EXPECT_TRUE(xdotool(display, std::string("key ") + keys)) << keys;
        steadyModel("zarvo_program_steprot_" + picture + ".png", 60s);
        return rgb;
    };
    // Pixels that differ between two pictures of the view, below the step label.
    auto changed = [&](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        long n = 0;
        if (a.size() != b.size())
            return -1L;
        for (int y = area.y0 + 50; y <= area.y1; ++y)
            for (int x = area.x0; x <= area.x1; ++x) {
                const size_t i = (size_t(y) * w + x) * 3;
                n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
            }
        return n;
    };
    const auto plain = after("ctrl+Prior", "step1_plain");
    const auto step1 = after("b", "step1");
    EXPECT_GT(changed(plain, step1), 1000) << "B did not turn the view";
    const auto step2 = after("Next", "step2");
    EXPECT_GT(changed(step1, step2), 1000) << "the view stayed at step 2";
    const auto step3 = after("Next", "step3");
    EXPECT_GT(changed(step2, step3), 1000) << "the view stayed at step 3";
    const auto step4 = after("Next", "step4");
    EXPECT_EQ(changed(step3, step4), 0) << "the last step has no rotation of its own";
    closeProgram();
    EXPECT_EQ(allLogs(root + "/state").find("Should not happen"), std::string::npos);
}

// A model whose SCRIPT meta names a script beside it: the question is asked once and answered
// Yes; animation mode shows the timeline and P plays the script's animation right away (its
// frame event moves a part and recolours its light), S stops it, and the document and its
// undo history are as they were.
TEST_F(ZarvoProgram, AModelsAnimationPlaysFromTheKeysAndLeavesTheModelAsItWas) {
    if (!onOwnDisplay(kNoLDrawData, "sanitizer build: the playback is checked in the plain build",
                      "xdotool not installed; skipping the scripted keys"))
        return;
    const std::string lib = makeTinyLibrary(root);
    mkdir((root + "/models").c_str(), 0777);
    // A low rate: a loaded machine's software rasterizer keeps up with it.
    zarvo_test::writeBytes(root + "/models/spin.lua",
                           "ani = zrv.animation('demo')\n"
                           "ani:setFPS(5)\n"
                           "ani:setEvent('start', 'onStart')\n"
                           "ani:setEvent('frame', 'onFrame')\n"
                           "function onStart()\n"
                           "  local l = zrv.light()\n"
                           "  l:setParallel(zrv.vector(0, -100, -100), zrv.vector(), zrv.vector(1, 0.2, 0.2))\n"
                           "  ani:addLight(l)\n"
                           "end\n"
                           "function onFrame()\n"
                           "  local n = ani:getFrameNr()\n"
                           "  local r = zrv.subfile():getRef(1)\n"
                           "  local m = r:getPosOri()\n"
                           "  m:setPos(zrv.vector(n * 3, 0, 0))\n"
                           "  r:setPosOri(m)\n"
                           "  ani:getLight(1):setColor(zrv.vector(1 - n % 2, 0.2, n % 2))\n"
                           "end\n");
    const std::string model = root + "/models/spin.ldr";
    const std::string original = "0 Spin\r\n0 Name: spin.ldr\r\n0 !ZARVO SCRIPT [source=spin.lua]\r\n"
                                 "1 4 0 0 0 10 0 0 0 1 0 0 0 10 3001.dat\r\n"
                                 "1 4 40 0 40 10 0 0 0 1 0 0 0 10 3001.dat\r\n";
    ASSERT_TRUE(zarvo_test::writeBytes(model, original));
    const std::string endState = root + "/end-state.ldr";
    setenv("ZARVO_TEST_END_STATE", endState.c_str(), 1);
    start(child, root, {model}, lib, true, display);
    unsetenv("ZARVO_TEST_END_STATE");
    ASSERT_GT(child.pid, 0);

    const Window question = waitFor(child, [&] { return findAnyWindow(dpy, "Confirm", child.pid); }, 180s);
    ASSERT_NE(question, 0u) << "the script was not asked about";
    waitForSteadyWindow(dpy, question);
    int qw = 0, qh = 0;
    photograph(dpy, question, "zarvo_program_animation_question.png", qw, qh);
    // Yes: the right one of the two buttons at the bottom.
    const ShownFrames frames = shownFrames(dpy);
    ASSERT_TRUE(frames.press(display, "mousemove --window " + std::to_string(question) + " " + std::to_string(qw * 3 / 4) +
                                     " " + std::to_string(qh - 18), 5s));
    xdotool(display, "click 1");
    win = waitFor(child, [&] { return findWindow(dpy, model + " - Zarvo", child.pid); }, 180s);
    ASSERT_NE(win, 0u) << readAll(root + "/stderr.txt");

    const EditAreaPicture area = steadyModel("zarvo_program_animation_before.png", 180s);
    EXPECT_EQ(findAnyWindow(dpy, "Confirm", child.pid), 0u) << "the script was asked about again";
    ASSERT_GT(area.modelPixels, 100) << "no model in the editing area";
    // The pointer on empty space in the area's top corner: nothing hot under it.
    ASSERT_TRUE(frames.press(display, "mousemove --window " + std::to_string(win) + " " + std::to_string(area.x1 - 40) +
                                     " " + std::to_string(area.y0 + 60), 5s));
    frames.press(display, "key a");
    const std::vector<unsigned char> mode = photograph(dpy, win, "zarvo_program_animation_timeline.png", w, h);
    ASSERT_EQ(mode.size(), rgb.size());
    // The timeline over the area's bottom.
    const int bottom = area.y1 - 40;
    EXPECT_GT(area.modelPixelsIn(mode, w, area.x0, bottom, area.x1, area.y1) -
                  area.modelPixelsIn(rgb, w, area.x0, bottom, area.x1, area.y1),
              2000)
        << "no timeline in animation mode";

    // Differing pixels of two pictures above the timeline.
    auto differing = [&](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        long n = 0;
        for (int y = area.y0; y < area.y1 - 120; ++y)
            for (int x = area.x0; x <= area.x1; ++x) {
                const size_t i = (size_t(y) * w + x) * 3;
                n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30;
            }
        return n;
    };
    // Playback draws frame after frame: the pictures are taken a number of frames apart.
    auto framesAfter = [&](size_t n, size_t more) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (frames.count() < n + more && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
    };
    size_t had = frames.count();
    xdotool(display, "key p");
    framesAfter(had, 3);
    const std::vector<unsigned char> first = photograph(dpy, win, "zarvo_program_animation_playing1.png", w, h);
    had = frames.count();
    framesAfter(had, 30);
    const std::vector<unsigned char> second = photograph(dpy, win, "zarvo_program_animation_playing2.png", w, h);
    EXPECT_GT(differing(mode, first), 200) << "playback did not start";
    EXPECT_GT(differing(first, second), 200) << "playback did not go on";
    EXPECT_EQ(allLogs(root + "/state").find("Playback is too slow"), std::string::npos);

    frames.press(display, "key s");
    const std::vector<unsigned char> stopped = photograph(dpy, win, "zarvo_program_animation_stopped.png", w, h);
    EXPECT_LT(differing(mode, stopped), 50) << "stopping did not bring the model and its light back";

    kill(child.pid, SIGTERM);
    ASSERT_TRUE(child.wait(120s)) << "the program did not end after SIGTERM";
    child.pid = -1;
    XCloseDisplay(dpy);
    EXPECT_EQ(readAll(model), original);
    EXPECT_EQ(readAll(endState + ".undos"), "0\n") << "playback left undo entries";
    EXPECT_EQ(readAll(endState + ".edited"), original);
}
