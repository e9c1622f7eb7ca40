/*
 * Entry point; it hands control to shell::run, which never returns.
 */
#include "lib/run.hpp"

int main() { shell::run(); }
