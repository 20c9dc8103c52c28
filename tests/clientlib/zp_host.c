/* A host program as an outside user writes one: loads libZephalonLib.so with
 * dlopen() and calls its functions.
 * zp_host LIBRARY PORT DEVCOUNT NOUT IN...
 * Numbers on the command line and in the output are the 16 hex digits of the
 * double's bit pattern, so no locale is involved. Prints the result of ZPConfig,
 * the result of ZPCalc and the NOUT outputs (each starts at -777). */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ZephalonLib.h"

static double FromBits(const char* hex) {
  uint64_t u = strtoull(hex, NULL, 16);
  double d;
  memcpy(&d, &u, sizeof d);
  return d;
}

static void PrintBits(const char* label, double d) {
  uint64_t u;
  memcpy(&u, &d, sizeof u);
  printf("%s %016llx\n", label, (unsigned long long)u);
}

static void* Lookup(void* lib, const char* name) {
  void* f = dlsym(lib, name);
  if (!f) {
    fprintf(stderr, "missing %s\n", name);
    exit(2);
  }
  return f;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: zp_host LIBRARY PORT DEVCOUNT NOUT IN...\n");
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  ZPInitFunc init = (ZPInitFunc)Lookup(lib, "ZPInit");
  ZPCalcSetupFunc setup = (ZPCalcSetupFunc)Lookup(lib, "ZPCalcSetup");
  ZPCalcFunc calc = (ZPCalcFunc)Lookup(lib, "ZPCalc");
  ZPConfigFunc config = (ZPConfigFunc)Lookup(lib, "ZPConfig");
  ZPAboutFunc about = (ZPAboutFunc)Lookup(lib, "ZPAbout");
  ZPCloseFunc closeLib = (ZPCloseFunc)Lookup(lib, "ZPClose");

  const int nin = argc - 5;
  const int nout = atoi(argv[4]);
  double* in = calloc((size_t)(nin > 0 ? nin : 1), sizeof(double));
  double* out = calloc((size_t)(nout > 0 ? nout : 1), sizeof(double));
  for (int i = 0; i < nin; ++i) in[i] = FromBits(argv[5 + i]);
  for (int i = 0; i < nout; ++i) out[i] = -777.0;

  about();
  init(FromBits(argv[2]));
  PrintBits("config", config());
  setup(FromBits(argv[3]));
  PrintBits("result", calc(in, (double)nin, out, (double)nout));
  for (int i = 0; i < nout; ++i) PrintBits("out", out[i]);
  closeLib();
  dlclose(lib);
  free(in);
  free(out);
  return 0;
}
