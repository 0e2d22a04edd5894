"""The stand-in's own certificate authority and server certificate, made with openssl."""

import fcntl
import os
import secrets
import subprocess

# --------------------------------------------------------------------------------------
# Certificates
# --------------------------------------------------------------------------------------

CA_CONFIG = """[req]
distinguished_name = dn
prompt = no
x509_extensions = v3_ca
[dn]
O = Reelmont Demo
CN = Reelmont Demo Service CA
[v3_ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always
"""

SERVER_CONFIG = """[req]
distinguished_name = dn
prompt = no
[dn]
O = Reelmont Demo
CN = 127.0.0.1
"""

SERVER_EXT = """basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid, issuer
"""


def _openssl(*args):
    result = subprocess.run(["openssl", *args], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return result.returncode == 0, result.stderr.decode("utf-8", "replace")


def _check(ok_err, what):
    ok, err = ok_err
    if not ok:
        raise RuntimeError(f"openssl failed to {what}: {err.strip()}")


def ensure_tls(tls_dir):
    """Makes (or reuses) the CA and the server certificate; returns their paths."""
    os.makedirs(tls_dir, mode=0o700, exist_ok=True)
    ca_key = os.path.join(tls_dir, "ca.key")
    ca_pem = os.path.join(tls_dir, "ca.pem")
    key = os.path.join(tls_dir, "server.key")
    pem = os.path.join(tls_dir, "server.pem")
    # Two servers started on one data folder must not write the files at the same time.
    with open(os.path.join(tls_dir, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        ca_ok = (os.path.exists(ca_key) and os.path.exists(ca_pem)
                 and _openssl("x509", "-in", ca_pem, "-noout", "-checkend", "604800")[0])
        if not ca_ok:
            cnf = os.path.join(tls_dir, "ca.cnf")
            with open(cnf, "w") as f:
                f.write(CA_CONFIG)
            _check(_openssl("genpkey", "-algorithm", "EC", "-pkeyopt",
                            "ec_paramgen_curve:P-256", "-out", ca_key), "make the CA key")
            _check(_openssl("req", "-x509", "-new", "-config", cnf, "-key", ca_key, "-sha256",
                            "-days", "3650", "-set_serial", "0x" + secrets.token_hex(16),
                            "-out", ca_pem), "make the CA certificate")
        server_ok = (ca_ok and os.path.exists(key) and os.path.exists(pem)
                     and _openssl("x509", "-in", pem, "-noout", "-checkend", "86400")[0]
                     and _openssl("verify", "-CAfile", ca_pem, pem)[0])
        if not server_ok:
            cnf = os.path.join(tls_dir, "server.cnf")
            ext = os.path.join(tls_dir, "server.ext")
            csr = os.path.join(tls_dir, "server.csr")
            with open(cnf, "w") as f:
                f.write(SERVER_CONFIG)
            with open(ext, "w") as f:
                f.write(SERVER_EXT)
            _check(_openssl("genpkey", "-algorithm", "EC", "-pkeyopt",
                            "ec_paramgen_curve:P-256", "-out", key), "make the server key")
            _check(_openssl("req", "-new", "-config", cnf, "-key", key, "-out", csr),
                   "make the certificate request")
            _check(_openssl("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key,
                            "-set_serial", "0x" + secrets.token_hex(16), "-days", "397",
                            "-sha256", "-extfile", ext, "-out", pem),
                   "sign the server certificate")
            os.unlink(csr)
        for private in (ca_key, key):
            os.chmod(private, 0o600)
    return ca_pem, pem, key
