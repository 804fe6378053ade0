// The settings group accessors of the web server, remote services, console
// redirection, virtual media, file share, disable switches and serial shell.
#pragma once

#include "accessors/consred.h"
#include "accessors/kivadm_service.h"
#include "accessors/localconfig.h"
#include "accessors/serial.h"
#include "accessors/smclp.h"
#include "accessors/smtp.h"
#include "accessors/ssh.h"
#include "accessors/telnet.h"
#include "accessors/vm.h"
#include "accessors/vmedia.h"
#include "accessors/webserv.h"
