/* A probe for scripts/bench, loaded into the real binary with LD_PRELOAD: it stands in front of
 * SDL_RenderPresent and writes the wall-clock time (nanoseconds since the epoch) of the first
 * three frames shown (the toy presents a frame only when its picture changes), one a line, to the
 * file named by QUORLEN_PRESENT_PROBE. The program itself is not changed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*) = NULL;
  static int shown = 0;
  if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  if (shown < 3) {
    ++shown;
    const char* path = getenv("QUORLEN_PRESENT_PROBE");
    if (path) {
      struct timespec now;
      clock_gettime(CLOCK_REALTIME, &now);
      FILE* out = fopen(path, "a");
      if (out) {
        fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        fclose(out);
      }
    }
  }
}
