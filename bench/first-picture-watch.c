/* Starts a player and reports how long it took until its first picture showed: the time from
 * just before exec to the first look at the X screen on which enough of it has the clip's
 * colour. Built and run by bench/first-picture.
 *
 *   first-picture-watch RRGGBB TIMEOUT_S COMMAND [ARGUMENT…]
 *
 * Prints the milliseconds on standard output, or "timeout"; the player is then ended (TERM,
 * then KILL) and waited for. The screen is looked at every 5 ms, on a grid of points every 8
 * pixels: a picture counts once 5 % of the points are within 40 of the colour in each channel
 * (a small window showing a letterboxed picture still passes; a text or a HUD does not). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static int near(int a, int b) {
    return abs(a - b) < 40;
}

static void end_child(pid_t child) {
    kill(child, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(child, NULL, WNOHANG) == child) return;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: first-picture-watch RRGGBB TIMEOUT_S COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const unsigned long colour = strtoul(argv[1], NULL, 16);
    const int red = (int)((colour >> 16) & 0xff), green = (int)((colour >> 8) & 0xff), blue = (int)(colour & 0xff);
    const double timeout = atof(argv[2]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "first-picture-watch: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);

    const double start = now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], argv + 3);
        perror("first-picture-watch: exec");
        _exit(127);
    }
    if (child < 0) {
        perror("first-picture-watch: fork");
        return 2;
    }
    int result = 1;
    while (now() - start < timeout) {
        if (waitpid(child, NULL, WNOHANG) == child) {
            fprintf(stderr, "first-picture-watch: the player quit\n");
            return 1;
        }
        XImage* image = XGetImage(display, root, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                                  AllPlanes, ZPixmap);
        if (image) {
            long points = 0, matching = 0;
            for (int y = 4; y < attributes.height; y += 8) {
                for (int x = 4; x < attributes.width; x += 8) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    ++points;
                    if (near((int)((pixel >> 16) & 0xff), red) && near((int)((pixel >> 8) & 0xff), green) &&
                        near((int)(pixel & 0xff), blue))
                        ++matching;
                }
            }
            XDestroyImage(image);
            if (matching * 20 >= points) {
                printf("%.0f\n", (now() - start) * 1000.0);
                result = 0;
                break;
            }
        }
        usleep(5000);
    }
    if (result != 0) printf("timeout\n");
    fflush(stdout);
    end_child(child);
    XCloseDisplay(display);
    return result;
}
