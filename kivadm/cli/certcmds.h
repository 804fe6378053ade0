// Option tables of the certificate and key commands (built per call by the
// Init function, freed by its Uninit partner).
#ifndef KIVADM_CLI_CERTCMDS_H
#define KIVADM_CLI_CERTCMDS_H

void KivadmUsercertviewInit(void** table);
void KivadmUsercertviewUninit(void** table);
void KivadmSslcertviewInit(void** table);
void KivadmSslcertviewUninit(void** table);
void KivadmSshpkauthInit(void** table);
void KivadmSshpkauthUninit(void** table);
void KivadmKrbkeytabuploadInit(void** table);
void KivadmKrbkeytabuploadUninit(void** table);
void KivadmUsercertuploadInit(void** table);
void KivadmUsercertuploadUninit(void** table);
void KivadmSslcsrgenInit(void** table);
void KivadmSslcsrgenUninit(void** table);
void KivadmSslcertdownloadInit(void** table);
void KivadmSslcertdownloadUninit(void** table);
void KivadmSslcertuploadInit(void** table);
void KivadmSslcertuploadUninit(void** table);

#endif
