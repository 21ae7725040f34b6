# The demo title's profile: the demo reads a digital pad and needs nothing more.
analog off
