// vesk-pqc: the command-line front end of libvesk-pqc. It uses the library's public interface,
// and compiles in the library's file-replacement routine for its outputs. Exit status: 0 success,
// 1 an operation or input failed (one line on standard error names the file and the problem), 2 a
// usage error.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/algorithms.h"
#include "tools/commands.h"
#include "tools/files.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace tool {
namespace {

// One entry per command: its synopsis and what it does. The general usage lists them all;
// `vesk-pqc COMMAND --help` and `vesk-pqc help COMMAND` print one.
struct CommandHelp {
  const char *name;
  // Empty, not null, for a command without options, since the printing code reads synopsis[0]. It
  // may hold line breaks; indented() sets the margin of the later lines.
  const char *synopsis;
  const char *description;
};

// Listed in this order by the general usage. The table only feeds the help texts: a new command
// also needs a branch or a kCommands entry in main before it can run.
constexpr CommandHelp kHelp[] = {
    {"info", "", "platform reports of the three families and the engines"},
    {"list", "", "the supported algorithms with their sizes"},
    {"keygen",
     "-a ALG -o KEY.pem [--pub PUB.pem] [--key-format seed|both|expanded]\n"
     "[--cipher aes-256-cbc --passout SOURCE [--iter N] [--kdf pbkdf2|scrypt]]",
     "a new key pair (PKCS#8 and SubjectPublicKeyInfo PEM); ML-KEM and ML-DSA private keys\n"
     "hold the seed (the default), the seed and the expanded key, or the expanded key alone.\n"
     "--cipher writes an encrypted PKCS#8 key (PBES2: AES-CBC, and PBKDF2 with HMAC-SHA-256\n"
     "over --iter iterations, 600000 by default, or scrypt with N=16384, r=8, p=1), readable\n"
     "by OpenSSL; --passout gives the passphrase"},
    {"pubkey", "-i KEY.pem -o PUB.pem [--passin SOURCE]", "the public key of a private-key file"},
    {"sign", "-k KEY.pem -i FILE -o SIG [--context HEX] [--passin SOURCE]",
     "a hedged ML-DSA or SLH-DSA signature of FILE"},
    {"verify", "-p PUB.pem -i FILE -s SIG [--context HEX]", "exit 0 for a valid signature, 1 otherwise"},
    {"encaps", "-p PUB.pem -o CT -s SECRET", "ML-KEM encapsulation: ciphertext and shared secret"},
    {"decaps", "-k KEY.pem -i CT -s SECRET [--passin SOURCE]", "ML-KEM decapsulation"},
    {"speed", "[-a ALG] [--seconds S]", "operations per second of every (or the chosen) algorithm"},
    {"selftest", "", "known-answer self-test of every family"},
    {"openssl-config", "[--groups]",
     "an openssl.cnf that loads the default and the vesk provider from where this build is\n"
     "installed; with --groups also a system_default section whose Groups puts the hybrid\n"
     "X25519MLKEM768 first, for TLS clients that set no groups of their own"},
    {"help", "[COMMAND]", "this text, or the usage of one command"},
};

constexpr const char kNotes[] =
    "ALG is a canonical name such as ML-KEM-768, ML-DSA-65 or SLH-DSA-SHAKE-128f (any case).\n"
    "SOURCE is a passphrase source as OpenSSL writes them: pass:TEXT, env:VAR, file:PATH or fd:N\n"
    "(the first line of the file or descriptor). Encrypted private keys are read with --passin.\n"
    "A file named - is standard input where it is read and standard output where it is written\n"
    "(at most one of each per command); a private key or a shared secret is not written to a\n"
    "terminal. Outputs may be pipes.\n";

// The text's lines, each indented by `indent` spaces.
std::string indented(const char *text, std::size_t indent) {
  // The margin is written up front and again after each line break, and one final newline is
  // added: "a\nb" with indent 2 becomes "  a\n  b\n". Empty text gives the margin and a newline.
  std::string out(indent, ' ');
  for (const char *c = text; *c != '\0'; ++c) {
    out += *c;
    if (*c == '\n') {
      out.append(indent, ' ');
    }
  }
  return out + "\n";
}

std::string usage_text() {
  std::string text = "usage: vesk-pqc <command> [options]\n\ncommands:\n";
  for (const CommandHelp &h : kHelp) {
    // substr(7) cuts the margin off the first synopsis line, so it follows the command name while
    // later lines keep their 7 spaces. An empty synopsis leaves just the newline that ends the
    // name's line.
    text += "  " + std::string(h.name) + (h.synopsis[0] != '\0' ? " " : "") +
            indented(h.synopsis, 7).substr(7) + indented(h.description, 6);
  }
  return text + "\n" + kNotes;
}

// Matches the exact, case-sensitive name and returns a pointer into the constant table, or null
// when there is no such command.
const CommandHelp *find_help(const std::string &name) {
  for (const CommandHelp &h : kHelp) {
    if (name == h.name) {
      return &h;
    }
  }
  return nullptr;
}

int print_command_help(const CommandHelp &h) {
  std::printf("usage: vesk-pqc %s%s%s\n%s\n", h.name, h.synopsis[0] != '\0' ? " " : "",
              indented(h.synopsis, 6).substr(6).c_str(), indented(h.description, 2).c_str());
  // Prints the notes only where they apply, judged by the synopsis text: speed matches through ALG
  // and encaps through " -o ", while openssl-config matches nothing. "-i " has no leading space
  // because the pubkey synopsis begins with it. Rewording a synopsis can therefore add or drop the
  // notes.
  if (std::strstr(h.synopsis, "ALG") != nullptr || std::strstr(h.synopsis, "SOURCE") != nullptr ||
      std::strstr(h.synopsis, " -o ") != nullptr || std::strstr(h.synopsis, "-i ") != nullptr) {
    std::fputs(kNotes, stdout);
  }
  return kExitOk;
}

// Returns the exit status so that main can end with it directly. An empty message prints the usage
// alone.
int usage_error(const std::string &message) {
  if (!message.empty()) {
    std::fprintf(stderr, "vesk-pqc: %s\n", message.c_str());
  }
  std::fputs(usage_text().c_str(), stderr);
  return kExitUsage;
}

// Parses "--flag value" pairs; every option takes a value. Returns false on an unknown option,
// a missing value or a repeated option.
bool parse_options(int argc, char **argv, const std::vector<std::string> &allowed,
                   std::map<std::string, std::string> &out, std::string &error) {
  // Starts at 2, past the program and command names.
  for (int i = 2; i < argc; i += 2) {  // an option and its value
    const std::string arg = argv[i];
    bool known = false;
    for (const std::string &name : allowed) {
      known = known || arg == name;
    }
    if (!known) {
      // A lone - is reported as an unexpected argument, not as an option.
      error = (arg.size() > 1 && arg[0] == '-' ? "unknown option '" : "unexpected argument '") + arg + "'";
      return false;
    }
    if (i + 1 >= argc) {
      error = "option '" + arg + "' needs a value";
      return false;
    }
    // The value is taken as it stands, even if it begins with a dash: "-o --pub" makes --pub the
    // value of -o, and "-" can name a standard stream. emplace keeps an existing entry and returns
    // false, which is how a repeated option is noticed.
    if (!out.emplace(arg, argv[i + 1]).second) {
      error = "option '" + arg + "' given twice";
      return false;
    }
  }
  return true;
}

// Tests presence only, so an option given with an empty value passes. The first missing name, in
// the order of the list, is the one reported.
bool require(const std::map<std::string, std::string> &opts, const std::vector<std::string> &names,
             std::string &error) {
  for (const std::string &n : names) {
    if (opts.count(n) == 0) {
      error = "missing option '" + n + "'";
      return false;
    }
  }
  return true;
}

int cmd_info() {
  VESK_KEM_print_system_info();
  std::puts("");
  VESK_MLDSA_print_system_info();
  std::puts("");
  VESK_SLHDSA_print_system_info();
  mlk_cpu_print_info();
  mld_cpu_print_info();
  return kExitOk;
}

int cmd_list() {
  std::printf("%-20s %-8s %12s %12s %18s\n", "algorithm", "family", "public key", "secret key",
              "signature/ct");
  for (const Algorithm &a : all_algorithms()) {
    // The casts make the sizes match %llu whatever integer type the fields have.
    std::printf("%-20s %-8s %12llu %12llu %18llu\n", a.name.c_str(), family_name(a.family),
                static_cast<unsigned long long>(a.public_key), static_cast<unsigned long long>(a.secret_key),
                static_cast<unsigned long long>(a.output));
  }
  return kExitOk;
}

// What main needs to check and run one command. Each name in required must also be in options, or
// the command could never run: parse_options would refuse the option and require would ask for it.
// The file lists may name optional options, because the checks skip those not given.
struct Command {
  const char *name;
  std::vector<std::string> options;
  std::vector<std::string> required;
  std::vector<std::string> inputs;   // options naming files that are read
  std::vector<std::string> outputs;  // options naming files that are written
  std::vector<std::string> secrets;  // the outputs that hold a private key or a shared secret
  int (*run)(const std::map<std::string, std::string> &);
};

// An output that is an input or another output would destroy what the command reads or writes
// first (a private key overwritten by its own public key), and two outputs to standard output
// would run together, as would two inputs read from standard input: a usage error, found before
// any file is read or written.
bool outputs_are_distinct(const Command &c, const std::map<std::string, std::string> &opts,
                          std::string &error) {
  // Holds the option that already claimed standard input; it points into c, which outlives the
  // call. Two inputs that name one ordinary file are not refused, as reading it twice does no
  // harm.
  const char *first_stdin = nullptr;
  for (const std::string &in : c.inputs) {
    const auto it = opts.find(in);
    if (it == opts.end() || !is_standard_stream(it->second)) {
      continue;
    }
    if (first_stdin != nullptr) {
      error = "options '" + std::string(first_stdin) + "' and '" + in + "' both read standard input";
      return false;
    }
    first_stdin = in.c_str();
  }
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    const auto out = opts.find(c.outputs[i]);
    if (out == opts.end()) {
      continue;
    }
    // Each output is compared with all the inputs and with the outputs before it, so a pair of
    // outputs is tested once. For encaps, -o is compared with -p, then -s with -p and -o.
    std::vector<std::pair<std::string, bool>> others;  // option, whether it is written
    for (const std::string &in : c.inputs) {
      others.emplace_back(in, false);
    }
    for (std::size_t j = 0; j < i; ++j) {
      others.emplace_back(c.outputs[j], true);
    }
    for (const auto &[other, written] : others) {
      const auto it = opts.find(other);
      // The two flags tell same_file which side is written, which matters for -: it stands for
      // standard input on one side and standard output on the other.
      if (it != opts.end() && same_file(out->second, true, it->second, written)) {
        error = "options '" + other + "' and '" + out->first + "' name the same file";
        return false;
      }
    }
  }
  return true;
}

// A private key or a shared secret bound for a terminal is refused before anything is written.
bool secrets_stay_off_terminals(const Command &c, const std::map<std::string, std::string> &opts,
                                std::string &error) {
  for (const std::string &secret : c.secrets) {
    const auto it = opts.find(secret);
    if (it != opts.end() && secret_to_terminal(it->second, error)) {
      // The helper has filled in the reason; the option name goes in front, and main adds the
      // command, giving "vesk-pqc: keygen: -o: ...".
      error.insert(0, secret + ": ");
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace tool

int main(int argc, char **argv) {
  using namespace tool;
  // A bare call is a usage error, with the text on standard error and status 2, while a request
  // for help prints the same text on standard output with status 0.
  if (argc < 2) {
    return usage_error("");
  }
  const std::string command = argv[1];
  if (command == "help" || command == "--help" || command == "-h") {
    // --help and -h ignore whatever follows; only the word help takes a command name. Past this
    // block argv[2] is known to exist.
    if (argc == 2 || command != "help") {
      std::fputs(usage_text().c_str(), stdout);
      return kExitOk;
    }
    const CommandHelp *h = find_help(argv[2]);
    if (argc > 3 || h == nullptr) {
      return usage_error("help: no command '" + std::string(argv[2]) + "'");
    }
    return print_command_help(*h);
  }
  // Has to come before the branches below, which would refuse --help as an argument or an unknown
  // option. An unknown command falls through to the error at the end.
  if (argc == 3 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) {
    if (const CommandHelp *h = find_help(command)) {
      return print_command_help(*h);
    }
  }
  // Kept out of kCommands because --groups stands alone, whereas parse_options expects a value
  // after each option.
  if (command == "openssl-config") {
    if (argc > 3 || (argc == 3 && std::strcmp(argv[2], "--groups") != 0)) {
      return usage_error("openssl-config: the one option is --groups");
    }
    return cmd_openssl_config(argc == 3);
  }
  if (command == "info" || command == "list" || command == "selftest") {
    if (argc > 2) {
      return usage_error("'" + command + "' takes no arguments");
    }
    if (command == "info") {
      return cmd_info();
    }
    if (command == "list") {
      return cmd_list();
    }
    return run_selftest(/*verbose=*/true) ? kExitOk : kExitFailure;
  }
  // The columns follow the fields of Command: accepted, required, inputs, outputs, secrets,
  // function. The same flag can differ by command: -s is a signature to read for verify, but the
  // shared secret to write for encaps and decaps. In encaps only -s is listed as secret, so the
  // ciphertext may go to a terminal.
  static const Command kCommands[] = {
      {"keygen",
       {"-a", "-o", "--pub", "--key-format", "--cipher", "--passout", "--iter", "--kdf"},
       {"-a", "-o"},
       {},
       {"-o", "--pub"},
       {"-o"},
       cmd_keygen},
      {"pubkey", {"-i", "-o", "--passin"}, {"-i", "-o"}, {"-i"}, {"-o"}, {}, cmd_pubkey},
      {"sign",
       {"-k", "-i", "-o", "--context", "--passin"},
       {"-k", "-i", "-o"},
       {"-k", "-i"},
       {"-o"},
       {},
       cmd_sign},
      {"verify", {"-p", "-i", "-s", "--context"}, {"-p", "-i", "-s"}, {"-p", "-i", "-s"}, {}, {}, cmd_verify},
      {"encaps", {"-p", "-o", "-s"}, {"-p", "-o", "-s"}, {"-p"}, {"-o", "-s"}, {"-s"}, cmd_encaps},
      {"decaps",
       {"-k", "-i", "-s", "--passin"},
       {"-k", "-i", "-s"},
       {"-k", "-i"},
       {"-s"},
       {"-s"},
       cmd_decaps},
      {"speed", {"-a", "--seconds"}, {}, {}, {}, {}, cmd_speed},
  };
  for (const Command &c : kCommands) {
    if (command != c.name) {
      continue;
    }
    std::map<std::string, std::string> opts;
    std::string error;
    // The order counts: the values are parsed first, then checked for missing options, then
    // compared as files. The first failing check sets error and stops the rest.
    if (!parse_options(argc, argv, c.options, opts, error) || !require(opts, c.required, error) ||
        !outputs_are_distinct(c, opts, error)) {
      return usage_error(command + ": " + error);
    }
    // Well-formed options with an unsuitable destination, so this ends with the failure status and
    // one line, without the usage text.
    if (!secrets_stay_off_terminals(c, opts, error)) {
      std::fprintf(stderr, "vesk-pqc: %s: %s\n", command.c_str(), error.c_str());
      return kExitFailure;
    }
    // The command's return value becomes the exit status of the program.
    return c.run(opts);
  }
  return usage_error("unknown command '" + command + "'");
}
