/* Links, and so names in its NEEDED entries, the libraries the component opens
   with dlopen; never installed, never run: dpkg-shlibdeps reads it when the
   package is made. */
int main(void) {
  return 0;
}
