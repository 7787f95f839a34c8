/*
 * Hands the command line to the shell and returns its result as the exit code.
 */
#include "shell/application.h"

int main(int argc, char** argv) {
  return vexan::shell::run(argc, argv);
}
