// Test helper started by the command runner tests.
//   echo ARGS...            each argument on its own line on stdout
//   exit CODE OUT ERR       OUT on stdout, ERR on stderr, exit with CODE
//   sleep MS                sleep, then print "woke"
//   bytes                   invalid UTF-8 and UTF-8 Chinese on stdout
//   stdin                   count the bytes on stdin until its end
//   env NAME                the variable's value, or "<unset>"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "echo") {
    for (int i = 2; i < argc; ++i) {
      std::cout << argv[i] << '\n';
    }
    return 0;
  }
  if (mode == "exit" && argc == 5) {
    std::cout << argv[3];
    std::cerr << argv[4];
    return std::atoi(argv[2]);
  }
  if (mode == "sleep" && argc == 3) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    std::cout << "woke";
    return 0;
  }
  if (mode == "bytes") {
    const char bytes[] = "ok \xff\xfe \xe4\xb8\xad\xe6\x96\x87";
    std::fwrite(bytes, 1, std::strlen(bytes), stdout);
    return 0;
  }
  if (mode == "stdin") {
    long count = 0;
    while (std::getchar() != EOF) {
      ++count;
    }
    std::cout << count;
    return 0;
  }
  if (mode == "env" && argc == 3) {
    const char* value = std::getenv(argv[2]);
    std::cout << (value != nullptr ? value : "<unset>");
    return 0;
  }
  return 2;
}
