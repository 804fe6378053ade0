// Configuration objects whose values are secrets: never kept by -p, never
// traced. Shared by the local and the remote configuration file commands.
#ifndef KIVADM_CLI_SECRETS_H
#define KIVADM_CLI_SECRETS_H

// The objects of kivadmConfigMappingTable whose properties the class
// catalogue marks write-only ("Write"), null-ended: the rows whose roles
// hold KIVADM_KEY_SECRET. The remote mode has no catalogue, so the mark is
// data; a test holds it to the catalogue.
extern const char* const* const kivadmWriteOnlyObjects;

// True for an object name (letter case ignored) that is on the write-only
// list or holds the word "password".
bool KivadmConfigIsSecretObject(const char* name);

#endif
