// The subcommands of vesk-pqc that work on keys, files and algorithms.
#pragma once

#include <map>
#include <string>

namespace tool {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

using Options = std::map<std::string, std::string>;

int cmd_keygen(const Options &opts);
int cmd_pubkey(const Options &opts);
int cmd_sign(const Options &opts);
int cmd_verify(const Options &opts);
int cmd_encaps(const Options &opts);
int cmd_decaps(const Options &opts);
int cmd_speed(const Options &opts);
// Prints an openssl.cnf loading the default and the vesk provider (and, with groups, a
// system_default TLS section putting the hybrid groups first).
int cmd_openssl_config(bool groups);

// Known-answer self-test of every family; prints one line per check when verbose.
bool run_selftest(bool verbose);

}  // namespace tool
