/*
 * Starts the platform, runs the command line and returns its exit status.
 */
#include "frontend/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::prepareProcess();
  const int status = runTrevanto(platform::arguments(argc, argv));
  platform::keepOwnConsoleOpen();
  return status;
}
