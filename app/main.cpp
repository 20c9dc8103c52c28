// Program entry. The main window is not built yet: show what there is to run.
#include <cstdio>

int main() {
  std::printf("Zephalon %s (built %s)\n", ZEPHALON_VERSION, ZEPHALON_BUILD_TIME);
  std::printf("The main window is not part of this build yet.\n");
  std::printf("Run the tests with: ctest --test-dir build --output-on-failure\n");
  return 0;
}
