// vesk-pqc: the command-line front end of libvesk-pqc. Uses the public interface only.
#include <cstdio>
#include <cstring>

#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace {

constexpr int kExitUsage = 2;

void print_usage(std::FILE *out) {
  std::fputs(
      "usage: vesk-pqc <command> [options]\n"
      "\n"
      "commands:\n"
      "  info    print the platform reports of the three families and the engine reports\n",
      out);
}

int cmd_info(int argc, char **argv) {
  if (argc > 2) {
    std::fprintf(stderr, "vesk-pqc info: unexpected argument '%s'\n", argv[2]);
    print_usage(stderr);
    return kExitUsage;
  }
  VESK_KEM_print_system_info();
  std::puts("");
  VESK_MLDSA_print_system_info();
  std::puts("");
  VESK_SLHDSA_print_system_info();
  mlk_cpu_print_info();
  mld_cpu_print_info();
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    print_usage(stderr);
    return kExitUsage;
  }
  const char *command = argv[1];
  if (std::strcmp(command, "info") == 0) return cmd_info(argc, argv);
  if (std::strcmp(command, "help") == 0 || std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0) {
    print_usage(stdout);
    return 0;
  }
  std::fprintf(stderr, "vesk-pqc: unknown command '%s'\n", command);
  print_usage(stderr);
  return kExitUsage;
}
