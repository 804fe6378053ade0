// Stand-in TLS library under the first file name the remote mode tries: it
// exports every entry point the remote mode resolves except the last one
// (SSL_pending), so loading it must fail and release it. Nothing here is
// ever called.
extern "C" {
#define KIV_STUB(name) \
  int name(void) { return 0; }
KIV_STUB(OPENSSL_init_ssl)
KIV_STUB(SSL_CTX_new)
KIV_STUB(SSL_CTX_use_certificate_chain_file)
KIV_STUB(SSL_CTX_set_default_passwd_cb)
KIV_STUB(SSL_CTX_use_PrivateKey_file)
KIV_STUB(SSL_CTX_load_verify_locations)
KIV_STUB(SSL_CTX_free)
KIV_STUB(SSL_new)
KIV_STUB(SSL_connect)
KIV_STUB(SSL_read)
KIV_STUB(SSL_write)
KIV_STUB(SSL_free)
KIV_STUB(TLS_method)
KIV_STUB(TLS_client_method)
KIV_STUB(SSL_set_bio)
KIV_STUB(SSL_shutdown)
KIV_STUB(SSL_get_error)
KIV_STUB(ERR_get_error)
KIV_STUB(BIO_new_socket)
KIV_STUB(SSL_CTX_set_verify)
KIV_STUB(SSL_CTX_set_verify_depth)
KIV_STUB(X509_STORE_CTX_get_error)
KIV_STUB(X509_verify_cert_error_string)
KIV_STUB(X509_get_default_cert_file)
KIV_STUB(SSL_CTX_set_default_verify_paths)
KIV_STUB(SSL_get0_param)
KIV_STUB(X509_VERIFY_PARAM_set1_host)
KIV_STUB(X509_VERIFY_PARAM_set1_ip_asc)
}
