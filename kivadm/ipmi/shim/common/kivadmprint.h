// TEMPORARY stand-in for kivadm's user output until the common services land.
#pragma once
int KivadmPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
int KivadmError(const char* format, ...) __attribute__((format(printf, 1, 2)));
