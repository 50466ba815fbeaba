/* A probe for scripts/bench, loaded into the real binary with LD_PRELOAD: it stands in front of
 * SDL_RenderPresent and writes the wall-clock time (nanoseconds since the epoch) of the first
 * three frames shown (the toy presents a frame only when its picture changes), one a line, to the
 * file named by QUORLEN_PRESENT_PROBE; and the number of frames shown so far, kept up to date
 * at the start of the file named by QUORLEN_PRESENT_COUNT. The program itself is not changed. */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*) = NULL;
  static int shown = 0;
  if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  static int countFile = -2;
  static long long count = 0;
  if (countFile == -2) {
    const char* path = getenv("QUORLEN_PRESENT_COUNT");
    countFile = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
  }
  if (countFile >= 0) {
    char line[32];
    const int n = snprintf(line, sizeof line, "%020lld\n", ++count);
    if (pwrite(countFile, line, (size_t)n, 0) != n) countFile = -1;
  }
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
