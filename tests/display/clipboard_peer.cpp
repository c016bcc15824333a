// Another program on the window tests' X server, for the clipboard: "get" writes the desktop's
// clipboard text to standard output; "set TEXT" puts TEXT there, writes "ready" and serves it
// to whoever asks until its standard input closes.
#include <SDL.h>

#include <poll.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || SDL_Init(SDL_INIT_VIDEO) != 0)
        return 2;
    int status = 0;
    if (std::strcmp(argv[1], "get") == 0) {
        char* text = SDL_GetClipboardText();
        std::fputs(text ? text : "", stdout);
        SDL_free(text);
    } else if (std::strcmp(argv[1], "set") == 0 && argc == 3 &&
               SDL_SetClipboardText(argv[2]) == 0) {
        // Reading its own text back asks the X server who owns the clipboard: once the answer
        // has come, so has the claim, and another program's request finds this one.
        SDL_free(SDL_GetClipboardText());
        std::puts("ready");
        std::fflush(stdout);
        // SDL answers other programs' requests for the text as it pumps its events.
        for (;;) {
            SDL_PumpEvents();
            pollfd input{0, POLLIN, 0};
            if (poll(&input, 1, 5) != 0)
                break;
        }
    } else {
        status = 2;
    }
    SDL_Quit();
    return status;
}
