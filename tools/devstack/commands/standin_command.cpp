// One of the devstack's Windows command stand-ins, chosen at build time (DEVSTACK_COMMAND):
//   whoami /groups       the group table of a standard user in the Administrators group
//   route print          an IPv4 route table with one default route
//   powershell -NoProfile -Command <text>   the DNS summary lines "<alias>=<servers>"
// Output uses CRLF line ends as the Windows programs do. Any other arguments give the
// command's usage error and exit code 1.

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kCommand = DEVSTACK_COMMAND;

int usage(const char* text) {
  std::fputs(text, stderr);
  return 1;
}

int whoami(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "/groups") != 0) return usage("ERROR: Invalid argument/option.\r\n");
  std::fputs(
      "\r\n"
      "GROUP INFORMATION\r\n"
      "-----------------\r\n"
      "\r\n"
      "Group Name                             Type             SID          Attributes\r\n"
      "====================================== ================ ============ "
      "==================================================\r\n"
      "Everyone                               Well-known group S-1-1-0      Mandatory group, Enabled by default, "
      "Enabled group\r\n"
      "BUILTIN\\Administrators                 Alias            S-1-5-32-544 Group used for deny only\r\n"
      "BUILTIN\\Users                          Alias            S-1-5-32-545 Mandatory group, Enabled by default, "
      "Enabled group\r\n"
      "NT AUTHORITY\\INTERACTIVE               Well-known group S-1-5-4      Mandatory group, Enabled by default, "
      "Enabled group\r\n",
      stdout);
  return 0;
}

int route(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "print") != 0) return usage("The syntax of this command is incorrect.\r\n");
  std::fputs(
      "===========================================================================\r\n"
      "Interface List\r\n"
      " 12...00 15 5d 01 02 03 ......Intel(R) Ethernet Connection\r\n"
      "  1...........................Software Loopback Interface 1\r\n"
      "===========================================================================\r\n"
      "\r\n"
      "IPv4 Route Table\r\n"
      "===========================================================================\r\n"
      "Active Routes:\r\n"
      "Network Destination        Netmask          Gateway       Interface  Metric\r\n"
      "          0.0.0.0          0.0.0.0      192.168.1.1    192.168.1.20     25\r\n"
      "        127.0.0.0        255.0.0.0         On-link         127.0.0.1    331\r\n"
      "      192.168.1.0    255.255.255.0         On-link      192.168.1.20    281\r\n"
      "===========================================================================\r\n"
      "Persistent Routes:\r\n"
      "  None\r\n",
      stdout);
  return 0;
}

int powershell(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], "-NoProfile") != 0 || std::strcmp(argv[2], "-Command") != 0 ||
      std::string(argv[3]).rfind("Get-DnsClientServerAddress", 0) != 0) {
    return usage("The term is not recognized as the name of a cmdlet.\r\n");
  }
  std::fputs("Ethernet=192.168.1.1\r\nWi-Fi=1.1.1.1,8.8.8.8\r\nLoopback Pseudo-Interface 1=\r\n", stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = kCommand;
  if (command == "whoami") return whoami(argc, argv);
  if (command == "route") return route(argc, argv);
  return powershell(argc, argv);
}
