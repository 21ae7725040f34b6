# The demo title's profile: the demo reads a digital pad, and its car is drawn from the
# model registry the build writes beside this file (tools/demo_car_model.py).
analog off
objects registry=models/registry.txt
