/*
 * Prints the help for remote mode as a fixed run of KivadmPrint calls: the two ways to give a
 * login, sample commands, and the two forms of the help subcommand, shown in the order the calls
 * stand.
 */
#include "kivcommon/kivadmprint.h"
#include "remote/remotekivadm.h"

void RemoteKivadmUsage(void) {
  // The first argument of KivadmPrint is a format string, so a percent sign added to this text
  // must be doubled.
  KivadmPrint("Remote KIVADM usage syntax:\n");
  KivadmPrint(" kivadm -r <KIV IP address> -u <username> -p <password> <subcommand> <options>");
  KivadmPrint(" kivadm -r <KIV IP address> -i <subcommand> <options>\n");
  KivadmPrint(" The \"-i\" option allows the username and password to be entered interactively.");
  KivadmPrint("");
  KivadmPrint("Examples:\n");
  KivadmPrint(" kivadm -r 192.168.0.120 -u kivuser1 -p mopre7xk getsysinfo");
  KivadmPrint(" kivadm -r 192.168.0.120 -u kivuser2 -p tuvan4wz getkivtime");
  KivadmPrint(" kivadm -r 192.168.0.120 -u kivuser3 -p pelk9rno getconfig -g cfgSerial");
  KivadmPrint(" kivadm -r 192.168.0.120 -u kivuser5 -p wibotzem help getsysinfo");
  KivadmPrint("");
  KivadmPrint("Display a list of available subcommands for the remote KIV:");
  KivadmPrint("");
  KivadmPrint(" kivadm -r <KIV IP address> -u <username> -p <password> help");
  KivadmPrint("");
  KivadmPrint("Display more detailed help for a specific subcommand:");
  KivadmPrint("");
  KivadmPrint(" kivadm -r <KIV IP address> -u <username> -p <password> help <subcommand>");
}
