// SPDX-License-Identifier: MIT
// A pointer for a Wayland desktop that has none (a headless compositor):
// reads commands from standard input, one a line, and sends them through
// the compositor's virtual pointer protocol.
//   move X Y     the pointer to a point of the desktop (logical pixels)
//   down [B]     presses a button: left (default), right or middle
//   up [B]       releases it
//   wheel N      N steps of the vertical wheel (negative: up)
// Usage: virtual_pointer WIDTH HEIGHT   (the desktop's logical size)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static uint32_t button_code(const char* name)
{
    if (strcmp(name, "right") == 0)
        return 0x111; // BTN_RIGHT
    if (strcmp(name, "middle") == 0)
        return 0x112; // BTN_MIDDLE
    return 0x110; // BTN_LEFT
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = (uint32_t)atoi(argv[1]);
    const uint32_t height = (uint32_t)atoi(argv[2]);
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "virtual_pointer: the compositor has no virtual pointers\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        char command[32] = "", argument[32] = "left";
        int x = 0, y = 0;
        if (sscanf(line, "move %d %d", &x, &y) == 2) {
            if (x < 0 || y < 0 || (uint32_t)x > width || (uint32_t)y > height) {
                fprintf(stderr, "virtual_pointer: %d %d is off the desktop\n", x, y);
                continue;
            }
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y, width, height);
        } else if (sscanf(line, "wheel %d", &x) == 1) {
            zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer, now_ms(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                                  wl_fixed_from_int(15 * x), x);
        } else if (sscanf(line, "%31s %31s", command, argument) >= 1
                   && (strcmp(command, "down") == 0 || strcmp(command, "up") == 0)) {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button_code(argument),
                                           strcmp(command, "down") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED
                                                                        : WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            fprintf(stderr, "virtual_pointer: unknown command: %s", line);
            continue;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
