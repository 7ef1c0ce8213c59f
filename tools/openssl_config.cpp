// vesk-pqc openssl-config: an openssl.cnf for OpenSSL 3 programs that loads the vesk provider
// module of this build beside the default provider, and optionally sets the TLS groups every
// client without its own group setting offers.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/commands.h"

namespace tool {

namespace {

// The module beside this executable: <prefix>/<libdir>/ossl-modules/vesk.so for an installed
// tool (wherever the prefix was moved), <build>/ossl-modules/vesk.so in a build tree; else the
// path the build was configured to install to.
std::string module_path() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path up = exe.parent_path().parent_path();
    for (const std::filesystem::path &candidate :
         {up / VESK_INSTALL_LIBDIR / "ossl-modules" / "vesk.so", up / "ossl-modules" / "vesk.so"}) {
      if (std::filesystem::is_regular_file(candidate, ec)) {
        return std::filesystem::weakly_canonical(candidate, ec).string();
      }
    }
  }
  return VESK_INSTALL_MODULE_DIR "/vesk.so";
}

// The hybrid first, then the groups OpenSSL 3.0 offers by default, so that a server without the
// hybrid still agrees on a classical group.
constexpr const char kGroups[] =
    "X25519MLKEM768:X25519:secp256r1:X448:secp384r1:secp521r1:ffdhe2048:ffdhe3072";

}  // namespace

int cmd_openssl_config(bool groups) {
  std::printf(
      "# OpenSSL 3 configuration loading the libvesk-pqc provider beside the default provider.\n"
      "# Use it with OPENSSL_CONF=<this file>, or copy its sections into the system openssl.cnf.\n"
      "# Node.js reads the nodejs_conf section (or openssl_conf with --openssl-shared-config).\n"
      "openssl_conf = vesk_init\n"
      "nodejs_conf = vesk_init\n"
      "\n"
      "[vesk_init]\n"
      "providers = vesk_providers\n"
      "%s"
      "\n"
      "[vesk_providers]\n"
      "default = vesk_default_provider\n"
      "vesk = vesk_provider\n"
      "\n"
      "[vesk_default_provider]\n"
      "activate = 1\n"
      "\n"
      "[vesk_provider]\n"
      "module = %s\n"
      "activate = 1\n",
      groups ? "ssl_conf = vesk_ssl\n" : "", module_path().c_str());
  if (groups) {
    std::printf(
        "\n"
        "[vesk_ssl]\n"
        "system_default = vesk_system_default\n"
        "\n"
        "# Every TLS client and server without a group setting of its own (curl, Python's ssl, ...)\n"
        "# offers the hybrid X25519MLKEM768 first.\n"
        "[vesk_system_default]\n"
        "Groups = %s\n",
        kGroups);
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitOk : kExitFailure;
}

}  // namespace tool
