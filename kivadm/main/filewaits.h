// The bounds of a run's waits on the files the user names: the input of a
// file may take as long as one exchange with a controller; a FIFO target
// that no process reads is tried again for the usual short while. A test
// build shortens both.
#ifndef KIVADM_MAIN_FILEWAITS_H
#define KIVADM_MAIN_FILEWAITS_H

#include "common/readopen.h"
#include "remote/transport/xmlhttp.h"

#ifndef KIV_FILE_WAIT_DIVISOR
#define KIV_FILE_WAIT_DIVISOR 1
#endif

constexpr int kKivadmInputWaitMs = static_cast<int>(XML_HTTP_EXCHANGE_DEADLINE_MS) / KIV_FILE_WAIT_DIVISOR;
constexpr int kKivadmFifoReaderWaitMs = kivfile::kFifoReaderWaitMs / KIV_FILE_WAIT_DIVISOR;

#endif
