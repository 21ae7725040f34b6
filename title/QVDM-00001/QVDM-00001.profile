# The demo title's profile: the demo reads a digital pad, its car is drawn from the model
# registry the build writes beside this file (tools/demo_car_model.py), and it describes its
# race's world, on the stage the build writes beside it too (tools/demo_stage.py).
analog off
objects registry=models/registry.txt
describes_world
