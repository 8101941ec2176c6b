-- The slide database's tables and a few generic slides, for the tests and
-- the demo. Tests add and remove rows of their own beside these.
-- The id columns keep the rows in the order they were added, which is the
-- order the server returns them in when nothing else orders them.

CREATE TABLE rxtfp32 (
    id INT AUTO_INCREMENT PRIMARY KEY,
    slide_id VARCHAR(64) NOT NULL,
    strain VARCHAR(64),
    sex VARCHAR(8),
    age INT,
    KEY (slide_id)
) CHARACTER SET utf8mb4;

CREATE TABLE rxtfp31 (
    id INT AUTO_INCREMENT PRIMARY KEY,
    celloidin_id VARCHAR(64) NOT NULL,
    slide_letter VARCHAR(8) NOT NULL,
    strain VARCHAR(64),
    cutting_plane VARCHAR(32),
    age INT,
    sex VARCHAR(8),
    weight DECIMAL(7, 1),
    brain_weight INT,
    KEY (celloidin_id, slide_letter)
) CHARACTER SET utf8mb4;

INSERT INTO rxtfp32 (slide_id, strain, sex, age) VALUES
    ('1024A', 'C57BL/6J', 'M', 56),
    ('1024B', 'C57BL/6J', 'M', 56),
    ('1187C', 'BALB/cByJ', 'F', 70),
    ('2210A', 'DBA/2J', 'F', 63),
    ('3305D', 'BXD29', 'M', 120);

INSERT INTO rxtfp31 (celloidin_id, slide_letter, strain, cutting_plane, age, sex, weight,
                     brain_weight) VALUES
    ('1024', 'A', 'C57BL/6J', 'coronal', 56, 'M', 24.5, 452),
    ('1024', 'B', 'C57BL/6J', 'coronal', 56, 'M', 24.5, 452),
    ('1187', 'C', 'BALB/cByJ', 'sagittal', 70, 'F', 21.0, 430),
    ('2210', 'A', 'DBA/2J', 'horizontal', 63, 'F', 22.8, 398),
    ('3305', 'D', 'BXD29', 'coronal', 120, 'M', 28.3, 471);
