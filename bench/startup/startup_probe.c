// SPDX-License-Identifier: MIT
// Times a program from its launch to its first painted window on the X
// server: starts the program, then watches the server until a window whose
// caption starts with the given text shows, at a point of it, a pixel of
// the given colour (within a tolerance per channel); prints the
// milliseconds and stops the program. With --exit, times the program
// until it ends instead (no window).
// Usage: startup_probe CAPTION X Y RRGGBB TOLERANCE -- PROGRAM [ARG...]
//        startup_probe --exit -- PROGRAM [ARG...]
#define _POSIX_C_SOURCE 200809L
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static Atom net_wm_name;

static int ignore_errors(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0; // windows come and go while we look
}

// The first window under `parent` (at any depth) whose name starts with
// `caption`, shown, and holding the point (x, y).
static Window find_window(Display* display, Window parent, const char* caption, int x, int y)
{
    Window root, up, *children = NULL, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        // The caption as its bytes (UTF-8): the desktop's name, else the
        // classic one.
        XTextProperty text;
        if ((XGetTextProperty(display, children[i], &text, net_wm_name) && text.value && text.nitems > 0) ||
            (XGetTextProperty(display, children[i], &text, XA_WM_NAME) && text.value)) {
            const char* name = (const char*)text.value;
            if (text.nitems >= strlen(caption) && strncmp(name, caption, strlen(caption)) == 0) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && x < a.width &&
                    y < a.height)
                    found = children[i];
            }
            XFree(text.value);
        }
        if (!found)
            found = find_window(display, children[i], caption, x, y);
    }
    if (children)
        XFree(children);
    return found;
}

static int close_to(unsigned long pixel, unsigned rgb, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (int)((pixel >> shift) & 0xff), b = (int)((rgb >> shift) & 0xff);
        if (abs(a - b) > tolerance)
            return 0;
    }
    return 1;
}

int main(int argc, char** argv)
{
    int at = 1;
    const int exit_mode = argc > 1 && strcmp(argv[1], "--exit") == 0;
    const char* caption = NULL;
    int x = 0, y = 0, tolerance = 0;
    unsigned rgb = 0;
    if (exit_mode) {
        at = 2;
    } else if (argc > 6) {
        caption = argv[1];
        x = atoi(argv[2]);
        y = atoi(argv[3]);
        rgb = (unsigned)strtoul(argv[4], NULL, 16);
        tolerance = atoi(argv[5]);
        at = 6;
    }
    if (at >= argc || strcmp(argv[at], "--") != 0 || at + 1 >= argc) {
        fprintf(stderr, "usage: %s CAPTION X Y RRGGBB TOLERANCE -- PROGRAM [ARG...]\n"
                        "       %s --exit -- PROGRAM [ARG...]\n", argv[0], argv[0]);
        return 2;
    }
    Display* display = NULL;
    if (!exit_mode) {
        display = XOpenDisplay(NULL);
        if (!display) {
            fprintf(stderr, "startup_probe: no X display\n");
            return 1;
        }
        XSetErrorHandler(ignore_errors);
        net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    }
    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[at + 1], argv + at + 1);
        _exit(127);
    }
    if (exit_mode) {
        int status = 0;
        waitpid(child, &status, 0);
        printf("%.1f\n", now_ms() - start);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    }
    const Window root = DefaultRootWindow(display);
    int result = 1;
    while (now_ms() - start < 20000) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "startup_probe: the program ended before painting\n");
            return 1;
        }
        const Window window = find_window(display, root, caption, x, y);
        if (window) {
            XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
            if (image) {
                const unsigned long pixel = XGetPixel(image, 0, 0);
                XDestroyImage(image);
                if (close_to(pixel, rgb, tolerance)) {
                    printf("%.1f\n", now_ms() - start);
                    result = 0;
                    break;
                }
            }
        }
        const struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
    if (result)
        fprintf(stderr, "startup_probe: no painted window in 20 s\n");
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    XCloseDisplay(display);
    return result;
}
