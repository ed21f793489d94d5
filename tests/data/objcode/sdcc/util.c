/* add_scaled returns a times scale, plus k - 1 when k exceeds 1. For example, (3, 3) gives 6 + 2 =
   8. */
static int scale = 2;

int add_scaled(int a, char k)
{
    int r = a * scale;
    if (k > 1) {
        char t = k - 1;
        r += t;
    }
    return r;
}
