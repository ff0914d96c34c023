# The Kafran extension's identity, in one place: the name under which the browsers find
# the native-messaging host's manifest, and the ids by which they name the extension to the
# host. The build writes them into the host's names (platform/hostmodel/HostNames.h.in),
# the extension's manifest and script (platform/extension), both host manifests
# (packaging/*.json.in, for the Linux install and the Windows installer) and the drivers'
# extension-identity.sh. The Chromium id follows from the key: the first 32 hexadecimal
# digits of the SHA-256 of the key's bytes, written with the letters a to p for 0 to f.
set(KAFRAN_NATIVE_HOST_NAME pl.kafran.host)
set(KAFRAN_FIREFOX_EXTENSION_ID kafran@kafran.pl)
set(KAFRAN_CHROMIUM_EXTENSION_KEY
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA8V1/2sGZY38OLe1GYo1ayMXNTyXpa7Nxv3EEkane07+YkoY2Zi4G0b/Lka7PsSC4rhzDVUxLSsz2xNeUOI2bSRMJLikevEPXfoi8ECNLDu3Scoy1loWD2FLfgpU1wIv9QWj1MnHcCF4oyfJGiL9IS9yZbZyWPMf+R2q/OhMAOJayQoS6dk/QOsGcpqxYnMKOzsOC8+fCcLmcMhPPkRkLL3ClEXh1E9shQ6UyRFanNNrkq3N94cluC65K+zGd7TQVX0f3dsuJQbf7Qi1f0YalQTSdkSE9lAHU79+qCenkgMgNAMVtqQydYDg67s1T5QNvMEAVYi5r7EooBHyt1hC+rQIDAQAB")
set(KAFRAN_CHROMIUM_EXTENSION_ID gbmidkppmpkjojgpjihdgncokecgfdmn)
set(KAFRAN_CHROMIUM_EXTENSION_ORIGIN "chrome-extension://${KAFRAN_CHROMIUM_EXTENSION_ID}/")

# What the end-to-end drivers need of it, for the manifests and profiles they write.
file(WRITE ${CMAKE_BINARY_DIR}/extension-identity.sh
  "# Made by cmake/ExtensionIdentity.cmake.\n"
  "extension_host_name=${KAFRAN_NATIVE_HOST_NAME}\n"
  "extension_firefox_id=${KAFRAN_FIREFOX_EXTENSION_ID}\n"
  "extension_chromium_origin=${KAFRAN_CHROMIUM_EXTENSION_ORIGIN}\n")
